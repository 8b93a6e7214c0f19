#pragma once

#include "libcpp/cpp_streamwriter.h"
#include "translators/verilog/verilogScope.h"

namespace io {

/// Writes cell views as the modules of one Verilog file.
class ModuleWriter {
public:
    /// `modules` are all that the file will define.
    ModuleWriter(cppStreamWriter& out, std::span<cdb::cellView* const> modules);

    void write(const cdb::cellView& view);

private:
    struct Connection {
        std::string port;
        /// The expression; or the bits of one, of which those that are empty are open.
        std::vector<std::string> parts;
        /// What the parts make.
        std::string expression = {};
    };

    struct Statement {
        const cdb::inst* instance;
        std::vector<Connection> connections;
    };

    VerilogScope& scopeOf(const cdb::cellView& view, VerilogScope::Declared declared);

    void writeModule(const cdb::cellView& view);
    void writeIOs(const cdb::cellView& view);
    void writeVector(const VerilogScope::Vector& vector);
    void writePortAssigns();
    void writeAssign(std::string_view target, std::string_view source);
    void writeInst(const Statement& statement);
    std::vector<Connection> connectionsOf(const cdb::inst& instance, const cdb::cellView& master);
    std::string expressionOf(std::vector<std::string>& parts);

    cppStreamWriter& m_out;
    std::unordered_map<std::string_view, const cdb::cellView*> m_modules;
    std::unordered_map<const cdb::cellView*, VerilogScope> m_scopes;
    /// That of the module being written.
    VerilogScope* m_scope = nullptr;
    /// The nets that its connections leave open.
    std::vector<std::string> m_openNets;
};

} // namespace io
