#pragma once

#include "libcdb/library.h"
#include "translators/common/warningLimit.h"
#include "translators/verilog/netJoiner.h"
#include "translators/verilog/verilogLexer.h"
#include "translators/verilog/verilogModule.h"

#include <deque>

namespace io {

/// Makes a "verilog" cell view of each module in a netlist. The first pass reads the declarations, so that
/// the second, which reads the instances and assigns, knows every port and vector wherever it stands.
class VerilogParser {
public:
    VerilogParser(std::string_view text, cdb::library& lib, const Supplies& supplies);

    /// False after an error that leaves the circuit incomplete.
    bool read();

private:
    struct Definition {
        VerilogModule module;
        /// The statements for the second pass.
        std::vector<VerilogLexer::Position> body;
    };
    struct Master {
        cdb::cellView* view = nullptr;
        const VerilogPorts* ports = nullptr;
    };
    /// The nets of an expression, the most significant first; null for a bit that is connected to nothing.
    using Bits = std::vector<cdb::net*>;

    // verilogParser.cpp
    template <class Action>
    void guarded(Action action);
    void reportFault(const char* what);
    void pass1();
    void processModuleHeader();
    void processInOut(db_PinDirection direction);
    /// Also a supply, which is a wire with a constant.
    void processWire(cdb::SignalUse use);
    void processEndModule();
    void endUnclosedModule();
    std::optional<VerilogRange> getDeclaredRange();
    void declareVector(std::string_view name, VerilogRange range);
    void pass2(Definition& definition);
    void processAssign();

    // verilogParserInstances.cpp
    void processInst();
    const Master& findMaster(std::string_view name);
    cdb::inst& createInst(const cdb::cellView& master);
    bool processConnection(cdb::inst& instance, const VerilogPorts& ports);

    // verilogParserExpressions.cpp
    VerilogRange getBusBits();
    /// A constant without a size gets `width` bits.
    void getExpression(Bits& bits, size_t width, int depth = 0);
    void getConcatenation(Bits& bits, int depth);
    void getConstant(Bits& bits, size_t width);
    void getSelection(Bits& bits);
    void spendBits(int64_t count, std::string_view name = {});

    VerilogLexer m_lexer;
    cdb::library& m_lib;
    Supplies m_supplies;
    bool m_error = false;
    WarningLimit m_faults{WarningLimit::NoticeFollowsLast};
    /// How many more bits the vectors of the file may expand to.
    int64_t m_bitsLeft;

    std::deque<Definition> m_definitions;
    std::unordered_map<const cdb::cellView*, Definition*> m_definitionOf;
    std::unordered_map<const cdb::cellView*, VerilogPorts> m_portsOf;
    std::unordered_map<std::string_view, Master> m_masters;

    // The module being read, or null, and what the second pass keeps for it.
    Definition* m_current = nullptr;
    cdb::net* m_power = nullptr;
    cdb::net* m_ground = nullptr;
    std::unordered_set<const cdb::net*> m_assigned;
    NetJoiner m_assigns;
    Bits m_connected;
};

} // namespace io
