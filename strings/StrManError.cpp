/*
 * Builds the messages of the string manager's exceptions. RaiseStrManError merges the text of the
 * exception being handled, if any, with the new message. Plain lines are kept in order, while the
 * names on Func: and Class: lines are pooled, each once, into single lines placed at the end. The
 * remaining functions turn a UTF-8 message into the UTF-16 text the exception constructors take,
 * or raise ERangeError.
 */
#include "strings/StrManError.h"

#include "Core/Utf.h"
#include "platform/AsciiText.h"

#include <exception>
#include <vector>

namespace tabulor {

namespace {

// Adds the comma-separated names of list to names, each once.
void AddNames(std::vector<std::string>& names, std::string_view list)
{
    while (!list.empty()) {
        const auto comma = list.find(',');
        const std::string_view name = TrimBlanks(list.substr(0, comma));
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
        if (name.empty())
            continue;
        bool known = false;
        for (const auto& n : names)
            known = known || SameTextAscii(n, name);
        if (!known)
            names.emplace_back(name);
    }
}

// Skips empty parts, so a missing handled text or an absent Func or Class line leaves no empty
// line behind.
std::string Joined(const std::vector<std::string>& parts, std::string_view sep)
{
    std::string r;
    for (const auto& p : parts) {
        if (p.empty())
            continue;
        if (!r.empty())
            r += sep;
        r += p;
    }
    return r;
}

}  // namespace

void RaiseStrManError(std::string_view Msg, std::string_view Func, std::string_view ClassName)
{
    std::vector<std::string> handledLines, funcs, classes;
    // A handled exception that is not a std::exception contributes no text.
    if (std::exception_ptr handled = std::current_exception()) {
        std::string text;
        try {
            std::rethrow_exception(handled);
        } catch (const std::exception& e) {
            text = e.what();
        } catch (...) {
        }
        std::string_view rest = text;
        while (!rest.empty()) {
            const auto nl = rest.find('\n');
            std::string_view line = rest.substr(0, nl);
            rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            // Names from the handled message come first, and this call's Func and ClassName are
            // added after them. Duplicates are matched without regard to ASCII case.
            if (line.starts_with("Func: "))
                AddNames(funcs, line.substr(6));
            else if (line.starts_with("Class: "))
                AddNames(classes, line.substr(7));
            else if (!TrimBlanks(line).empty())
                handledLines.emplace_back(line);
        }
    }
    AddNames(funcs, Func);
    AddNames(classes, ClassName);
    const std::string funcLine = funcs.empty() ? std::string() : "Func: " + Joined(funcs, ",");
    const std::string classLine = classes.empty() ? std::string() : "Class: " + Joined(classes, ",");
    // A handled "bad\nFunc: A" with Msg "Msg" and Func "B" gives "Msg\r\nbad\r\nFunc:
    // A,B\r\nClass: TStringManager".
    throw EStringManagerError(
        Joined({std::string(Msg), Joined(handledLines, "\r\n"), funcLine, classLine}, "\r\n"));
}

EStringManagerError::EStringManagerError(const std::string& utf8Message)
    : EVevaRuzException(Utf8ToUtf16(utf8Message)) {}

EStrManFileError::EStrManFileError(const std::string& utf8Message) : EVevaRuzException(Utf8ToUtf16(utf8Message)) {}

void RaiseStrManRangeError(const std::string& what)
{
    throw ERangeError(Utf8ToUtf16(what));
}

}  // namespace tabulor
