/*
 * Answers two questions about the spelling of a name: whether it is a reserved word, and whether
 * it reads as one bit of a vector. Both work on the characters alone and know nothing of what a
 * module declares, so a caller has to check for itself whether such a vector exists.
 */
#include "translators/verilog/verilogNames.h"

#include <unordered_set>

namespace io {
namespace {

// Adjacent literals are joined as they stand, so each line but the last ends in a blank. Without
// it, `default` and `defparam` would become one word.
constexpr std::string_view reservedWords =
    // Verilog
    "always and assign automatic begin buf bufif0 bufif1 case casex casez cell cmos config deassign default "
    "defparam design disable edge else end endcase endconfig endfunction endgenerate endmodule endprimitive "
    "endspecify endtable endtask event for force forever fork function generate genvar highz0 highz1 if "
    "ifnone incdir include initial inout input instance integer join large liblist library localparam "
    "macromodule medium module nand negedge nmos nor noshowcancelled not notif0 notif1 or output parameter "
    "pmos posedge primitive pull0 pull1 pulldown pullup pulsestyle_ondetect pulsestyle_onevent rcmos real "
    "realtime reg release repeat rnmos rpmos rtran rtranif0 rtranif1 scalared showcancelled signed small "
    "specify specparam strong0 strong1 supply0 supply1 table task time tran tranif0 tranif1 tri tri0 tri1 "
    "triand trior trireg unsigned use uwire vectored wait wand weak0 weak1 while wire wor xnor xor "
    // SystemVerilog
    "accept_on alias always_comb always_ff always_latch assert assume before bind bins binsof bit break "
    "byte chandle checker class clocking const constraint context continue cover covergroup coverpoint "
    "cross dist do endchecker endclass endclocking endgroup endinterface endpackage endprogram endproperty "
    "endsequence enum eventually expect export extends extern final first_match foreach forkjoin global iff "
    "ignore_bins illegal_bins implements implies import inside int interconnect interface intersect "
    "join_any join_none let local logic longint matches modport nettype new nexttime null package packed "
    "priority program property protected pure rand randc randcase randsequence ref reject_on restrict "
    "return s_always s_eventually s_nexttime s_until s_until_with sequence shortint shortreal soft solve "
    "static string strong struct super sync_accept_on sync_reject_on tagged this throughout timeprecision "
    "timeunit type typedef union unique unique0 until until_with untyped var virtual void wait_order weak "
    "wildcard with within "
    // Reserved by simulators for their extensions
    "bool wone wreal";

} // namespace

bool isVerilogKeyword(std::string_view word)
{
    // The set is built at the first call. Its views point into the literal above, which lasts as
    // long as the program. Case matters: `Wire` is no keyword.
    static const auto keywords = [] {
        const std::vector<std::string_view> words = cppSplit(reservedWords);
        return std::unordered_set(words.begin(), words.end());
    }();
    return keywords.contains(word);
}

std::optional<NamedBit> asBit(std::string_view name)
{
    if (!name.ends_with(']') && !name.ends_with('>'))
        return std::nullopt;
    // The last bracket counts, so "m[1][2]" is bit 2 of the base "m[1]". The brackets have to
    // match: "d<3]" is no bit.
    const size_t open = name.rfind(name.back() == ']' ? '[' : '<');
    // A name such as "[3]" has no base and is no bit either.
    if (open == 0 || open == std::string_view::npos)
        return std::nullopt;
    // The closing bracket is the last character and the opening one lies before it, so the length
    // cannot fall below zero. For "d[12]" it is 5 - 1 - 2 = 2.
    const std::string_view digits = name.substr(open + 1, name.size() - open - 2);
    const std::optional<int> index = cppToNumber<int>(digits);
    // "d[03]" is another net than "d[3]".
    if (!index || std::to_string(*index) != digits)
        return std::nullopt;
    return NamedBit{name.substr(0, open), *index};
}

} // namespace io
