/*
 * Cuts a byte view into RTF tokens, one per call to next(), until End. The byte at the cursor
 * picks the path: braces become tokens at once, a backslash goes to readControl(), and other bytes
 * except line ends go to readText(). The shared cursor m_pos only moves forward, and each helper
 * leaves it on the first byte it did not use. Group nesting is not tracked here.
 */
#include "RtfTokenizer.h"

#include <algorithm>
#include <limits>

namespace {

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Control words are at most 32 letters and parameters at most 10 digits;
// longer runs are cut there so a hostile file cannot build huge tokens.
constexpr int maxWordLength = 32;
constexpr int maxParameterDigits = 10;

} // namespace

RtfTokenizer::RtfTokenizer(QByteArrayView data)
    : m_data(data)
{
}

RtfToken RtfTokenizer::next()
{
    while (m_pos < m_data.size()) {
        const char c = m_data[m_pos];
        switch (c) {
        case '{':
            ++m_pos;
            return RtfToken::of(RtfToken::Kind::GroupStart);
        case '}':
            ++m_pos;
            return RtfToken::of(RtfToken::Kind::GroupEnd);
        case '\\':
            return readControl();
        case '\r':
        case '\n':
            ++m_pos;
            continue;
        default:
            return readText();
        }
    }
    return RtfToken::of(RtfToken::Kind::End);
}

// next() calls this only on a byte that is no delimiter, so the run holds at least one byte and
// the cursor advances.
RtfToken RtfTokenizer::readText()
{
    const qsizetype start = m_pos;
    while (m_pos < m_data.size()) {
        const char c = m_data[m_pos];
        if (c == '{' || c == '}' || c == '\\' || c == '\r' || c == '\n')
            break;
        ++m_pos;
    }
    RtfToken token = RtfToken::of(RtfToken::Kind::Text);
    token.name = m_data.sliced(start, m_pos - start);
    return token;
}

RtfToken RtfTokenizer::readControl()
{
    ++m_pos; // backslash
    if (m_pos >= m_data.size())
        return RtfToken::of(RtfToken::Kind::End);

    const char c = m_data[m_pos];
    if (!isLetter(c)) {
        ++m_pos;
        if (c == '\'') {
            const int high = m_pos < m_data.size() ? hexValue(m_data[m_pos]) : -1;
            const int low = m_pos + 1 < m_data.size() ? hexValue(m_data[m_pos + 1]) : -1;
            // Only a valid first digit is consumed: \'4z drops the 4 and leaves z as text, while
            // in \'} the brace still closes its group.
            if (high < 0 || low < 0) {
                // A broken escape carries no character; the reader ignores this symbol.
                if (high >= 0)
                    ++m_pos;
                RtfToken broken = RtfToken::of(RtfToken::Kind::ControlSymbol);
                broken.symbol = '\'';
                return broken;
            }
            m_pos += 2;
            RtfToken token = RtfToken::of(RtfToken::Kind::HexByte);
            token.byte = static_cast<unsigned char>(high * 16 + low);
            return token;
        }
        // For a backslash before CR LF, the CR becomes the symbol and next() skips the LF, so the
        // pair yields one break.
        RtfToken token = RtfToken::of(RtfToken::Kind::ControlSymbol);
        // "\<newline>" is an old spelling of \par.
        token.symbol = (c == '\r' || c == '\n') ? '\n' : c;
        return token;
    }

    const qsizetype start = m_pos;
    while (m_pos < m_data.size() && isLetter(m_data[m_pos]) && m_pos - start < maxWordLength)
        ++m_pos;
    RtfToken token = RtfToken::of(RtfToken::Kind::ControlWord);
    token.name = m_data.sliced(start, m_pos - start);
    // Letters past the limit are dropped here; otherwise they would come back as document text.
    while (m_pos < m_data.size() && isLetter(m_data[m_pos]))
        ++m_pos;

    bool negative = false;
    // A minus belongs to the parameter only when a digit follows; in \b-x it stays in the input as
    // text.
    if (m_pos < m_data.size() && m_data[m_pos] == '-' && m_pos + 1 < m_data.size() && isDigit(m_data[m_pos + 1])) {
        negative = true;
        ++m_pos;
    }
    if (m_pos < m_data.size() && isDigit(m_data[m_pos])) {
        long long value = 0;
        int digits = 0;
        while (m_pos < m_data.size() && isDigit(m_data[m_pos])) {
            // Ten digits fit in long long, so the sum cannot overflow before the clamp:
            // -9999999999 becomes the lowest int. Further digits are consumed but ignored.
            if (digits < maxParameterDigits)
                value = value * 10 + (m_data[m_pos] - '0');
            ++digits;
            ++m_pos;
        }
        if (negative)
            value = -value;
        value = std::clamp<long long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        token.parameter = static_cast<int>(value);
        token.hasParameter = true;
    }
    // One space ends the word and is swallowed; a second one is text.
    if (m_pos < m_data.size() && m_data[m_pos] == ' ')
        ++m_pos;

    // The raw bytes start after that space and may contain braces or backslashes, so they are
    // stepped over unread. With \bin5 and three bytes left, the token holds three.
    if (token.name == "bin") {
        const qsizetype length = token.hasParameter ? std::max(0, token.parameter) : 0;
        const qsizetype available = std::min<qsizetype>(length, m_data.size() - m_pos);
        RtfToken binary = RtfToken::of(RtfToken::Kind::Binary);
        binary.name = m_data.sliced(m_pos, available);
        m_pos += available;
        return binary;
    }
    return token;
}
