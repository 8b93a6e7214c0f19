// Converts a GDSII file to OASIS with liblayoutio, as an editor's import and export would.
//
//   gds-to-oasis IN.gds OUT.oas
#include <libcdb/db.h>
#include <libcdb/library.h>
#include <translators/gds/io_GdsIn.h>
#include <translators/oasis/io_OasisOut.h>

#include <QCoreApplication>
#include <iostream>

int main(int argc, char** argv)
{
    // Status 2 marks a wrong command line and 1 a failed conversion; the comma operator prints
    // first and then yields the number.
    if (argc != 3)
        return std::cerr << "usage: gds-to-oasis IN.gds OUT.oas\n", 2;
    QCoreApplication application(argc, argv);
    int errors = 0;
    db::setMessageSink([&](db::Severity severity, std::string_view text) {
        // The comparison adds 1 for an error and 0 for anything else, so warnings are printed
        // without changing the exit status.
        errors += severity == db::Severity::Error;
        std::cerr << text;
    });
    try {
        cdb::library& lib = *db::createLib("work");
        io_GdsIn().gdsRead(&lib, argv[1], "", int(io::NameCase::Keep), false, 1.0, 0, 0, -1, -1, -1, true,
                           true, false, gdsPathConv::KeepPaths, gdsLayerInput::CreateLayers, 0, 0, false,
                           false, int(io::Duplicates::Overwrite), nullptr, true, nullptr);
        io_OasisOut writer;
        writer.oaSetFileName(argv[2]);
        writer.setLib(&lib);
        writer.setViews("layout");
        writer.setCells(true, nullptr);
        // An error message does not leave the try block by itself, so the count decides whether
        // the library is written. Errors from the writer still raise it and make the status 1.
        if (errors == 0)
            writer.write();
    } catch (const std::exception& failure) {
        return std::cerr << "gds-to-oasis: " << failure.what() << '\n', 1;
    }
    return errors == 0 ? 0 : 1;
}
