/*
 * Turns pieces of scenario text into plain values: a line into words, and a word into an object
 * path, a field reference, a number or a comparison operator. Nothing here touches the engine or
 * keeps state between calls. A parser returns false on bad text, and those with an `error`
 * parameter put the reason there; the output may then be half filled, so callers test the result
 * first. Both path parsers read [i] through indexStep, so an index obeys the same limits in
 * either.
 */
#include "ScenarioParse.h"

#include <charconv>

namespace scenario {

bool splitLine(std::string_view line, std::vector<Word>& words, std::string& error) {
    words.clear();
    size_t i = 0;
    // A carriage return separates words like a space, so one left at the end of a line doesn't
    // stick to the last word.
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (i < line.size()) {
        if (isSpace(line[i])) {
            ++i;
            continue;
        }
        Word w;
        if (line[i] == '"') {
            size_t start = i++;
            // Set before the text is read, so "" still yields a word: quoted, with empty text. An
            // unquoted word has at least one character.
            w.quoted = true;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c == '\\') {
                    // A backslash as the last character leaves `closed` false, so it is reported
                    // as an unterminated quote.
                    if (i >= line.size()) break;
                    char e = line[i++];
                    if (e != '"' && e != '\\') {
                        // `i` has passed both characters, so i - 1 is the backslash's column
                        // counted from 1: in "a\n" it sits at index 2, `i` is now 4 and the
                        // message says 3.
                        error = std::string("unknown escape \\") + e + " at column " + std::to_string(i - 1) +
                                " (inside quotes write \\\" or \\\\)";
                        return false;
                    }
                    w.text += e;
                    continue;
                }
                w.text += c;
            }
            if (!closed) {
                error = "unterminated quote starting at column " + std::to_string(start + 1);
                return false;
            }
            // Text glued to the closing quote, as in "a"b, is refused instead of becoming a second
            // word.
            if (i < line.size() && !isSpace(line[i])) {
                error = "a space must follow the closing quote at column " + std::to_string(i);
                return false;
            }
        } else {
            while (i < line.size() && !isSpace(line[i])) {
                if (line[i] == '"') {
                    error = "a quote inside a word at column " + std::to_string(i + 1) +
                            " (quote the whole word: \"a b\")";
                    return false;
                }
                w.text += line[i++];
            }
        }
        words.push_back(std::move(w));
    }
    return true;
}

namespace {
// [digits] as an index; anything else is a name.
bool indexStep(std::string_view s, int& index) {
    // The shortest index is [0], three characters.
    if (s.size() < 3 || s.front() != '[' || s.back() != ']') return false;
    std::string_view digits = s.substr(1, s.size() - 2);
    // Nine digits at most, so the largest value, 999999999, fits an int and stoi cannot throw.
    if (digits.empty() || digits.size() > 9) return false;
    for (char c : digits)
        if (c < '0' || c > '9') return false;
    index = std::stoi(std::string(digits));
    return true;
}
} // namespace

// Example: //Menu/[2] sets `anywhere` and gives two steps, the name Menu and the index 2. An index
// too long for indexStep, or a signed one such as [-1], is kept as a name.
bool parseObjectPath(std::string_view text, ObjectPath& out, std::string& error) {
    out = {};
    if (text.empty() || text[0] != '/') {
        error = "an object path starts with / or //";
        return false;
    }
    size_t pos = 1;
    if (text.size() > 1 && text[1] == '/') {
        out.anywhere = true;
        pos = 2;
    }
    while (true) {
        size_t slash = text.find('/', pos);
        // `pos` may equal the text's length, where substr gives an empty view: /, // and /A/ all
        // end in the empty-step error.
        std::string_view step =
            text.substr(pos, slash == std::string_view::npos ? std::string_view::npos : slash - pos);
        if (step.empty()) {
            error = "empty step in the path";
            return false;
        }
        PathStep s;
        if (!indexStep(step, s.index)) s.name = std::string(step);
        out.steps.push_back(std::move(s));
        if (slash == std::string_view::npos) break;
        pos = slash + 1;
    }
    // The loop has pushed at least one step by now, so front() exists.
    if (out.anywhere && out.steps.front().index >= 0) {
        error = "a path after // starts with a name, not an index";
        return false;
    }
    return true;
}

bool looksLikeFieldReference(std::string_view text) {
    return text.find(':') != std::string_view::npos;
}

// Example: //Hud:Panel.rows[2].label gives the owner //Hud, component Panel, field rows, then the
// members [2] and label.
bool parseFieldPath(std::string_view text, FieldPath& out, std::string& error) {
    out = {};
    // Splitting at the last colon lets references nest: /A:B.c:D.e has the owner /A:B.c, which can
    // be parsed again by the same rules.
    size_t colon = text.rfind(':');
    if (colon == std::string_view::npos) {
        error = "a field reference is PATH:Component.field or static:Class.field";
        return false;
    }
    std::string_view owner = text.substr(0, colon);
    std::string_view rest = text.substr(colon + 1);
    if (owner == "static")
        out.isStatic = true;
    else if (owner.empty()) {
        error = "nothing before the colon; a field reference is PATH:Component.field";
        return false;
    } else
        out.owner = std::string(owner);

    size_t dot = rest.find('.');
    if (dot == std::string_view::npos || dot == 0) {
        error = std::string("expected Component.field after the colon, found \"") + std::string(rest) + "\"";
        return false;
    }
    out.component = std::string(rest.substr(0, dot));
    if (out.component.find_first_of("[]") != std::string::npos) {
        error = "bad component name \"" + out.component + "\"";
        return false;
    }
    size_t pos = dot + 1;
    size_t end = rest.find_first_of(".[", pos);
    out.field =
        std::string(rest.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos));
    // The search above stops only at a dot or an opening bracket, so a stray ] would otherwise end
    // up in the name.
    if (out.field.empty() || out.field.find(']') != std::string::npos) {
        error = "expected a field name after \"" + out.component + ".\"";
        return false;
    }
    // npos when the field ends the text, which skips the loop and leaves `members` empty.
    pos = end;
    while (pos != std::string_view::npos && pos < rest.size()) {
        MemberStep m;
        if (rest[pos] == '.') {
            size_t next = rest.find_first_of(".[", pos + 1);
            m.name = std::string(rest.substr(pos + 1, next == std::string_view::npos ? std::string_view::npos
                                                                                     : next - pos - 1));
            if (m.name.empty() || m.name.find(']') != std::string::npos) {
                error = "expected a member name after \".\" in \"" + std::string(rest) + "\"";
                return false;
            }
            pos = next;
        } else {
            size_t close = rest.find(']', pos);
            // The length takes in both brackets, since indexStep expects them.
            if (close == std::string_view::npos || !indexStep(rest.substr(pos, close - pos + 1), m.index)) {
                error = "expected [index] in \"" + std::string(rest) + "\"";
                return false;
            }
            pos = close + 1;
            // The branch above takes whatever is not a dot for an opening bracket, so text such as
            // [2]x must be stopped here.
            if (pos < rest.size() && rest[pos] != '.' && rest[pos] != '[') {
                error = "unexpected text after ] in \"" + std::string(rest) + "\"";
                return false;
            }
        }
        out.members.push_back(std::move(m));
    }
    return true;
}

bool parseInt(std::string_view text, long long& out) {
    if (text.empty()) return false;
    // from_chars skips no spaces and reports overflow through `ec`. It stops at the first
    // character that doesn't fit, so 12x is caught only by the `end` test, after `out` has become
    // 12.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

bool parseNumber(std::string_view text, double& out) {
    if (text.empty()) return false;
    // from_chars also reads inf and nan as numbers, so a caller that needs a finite value must
    // check the range itself.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

bool parseCompareOp(std::string_view text, CompareOp& out) {
    static const std::pair<std::string_view, CompareOp> ops[] = {
        {"==", CompareOp::Equal},     {"!=", CompareOp::NotEqual}, {"<", CompareOp::Less},
        {"<=", CompareOp::LessEqual}, {">", CompareOp::Greater},   {">=", CompareOp::GreaterEqual}};
    for (auto& [name, op] : ops)
        if (name == text) {
            out = op;
            return true;
        }
    return false;
}

const char* opText(CompareOp op) {
    switch (op) {
    case CompareOp::Equal:
        return "==";
    case CompareOp::NotEqual:
        return "!=";
    case CompareOp::Less:
        return "<";
    case CompareOp::LessEqual:
        return "<=";
    case CompareOp::Greater:
        return ">";
    case CompareOp::GreaterEqual:
        return ">=";
    }
    return "?";
}

} // namespace scenario
