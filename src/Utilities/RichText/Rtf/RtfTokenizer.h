#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Splits RTF bytes into groups, control words, control symbols, hex bytes,
// binary runs and plain text. Views point into the input, so the input must
// outlive the tokens; nothing is copied or allocated per token.
struct RtfToken {
    enum class Kind {
        GroupStart,
        GroupEnd,
        ControlWord,   // `name` holds the letters; `parameter` is valid when hasParameter
        ControlSymbol, // `symbol` holds the character after the backslash
        HexByte,       // \'hh; `byte` holds the value
        Binary,        // \binN; `name` holds the N raw bytes (clipped to the input)
        Text,          // a run of literal bytes; CR and LF are never part of it
        End,
    };

    static RtfToken of(Kind kind)
    {
        RtfToken token;
        token.kind = kind;
        return token;
    }

    Kind kind = Kind::End;
    QByteArrayView name;
    int parameter = 0;
    bool hasParameter = false;
    char symbol = 0;
    unsigned char byte = 0;
};

class RtfTokenizer {
public:
    explicit RtfTokenizer(QByteArrayView data);

    RtfToken next();
    qsizetype position() const { return m_pos; }

private:
    RtfToken readControl();
    RtfToken readText();

    QByteArrayView m_data;
    qsizetype m_pos = 0;
};
