/*
 * Feeds RTF byte strings to BinderRTF::plainString and checks the plain text that comes back, or
 * that no value comes back. Small cases run from a table through one checking slot; the other
 * slots build larger inputs or make several calls in a row. Those repeated calls matter because
 * decoders outlive a single text, so an earlier input could affect a later one. Throughout, absent
 * is a result of its own and is never confused with an empty string.
 */
#include "support/TestEnvironment.h"

#include "Utilities/RichText/BinderRTF.h"

class BinderRTFTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this first and then runs plainString once for each row. The link is the name
    // alone: this slot must stay the other's name plus _data.
    void plainString_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("plain"); // empty means absent

        // The first space after \fs24 only ends the control word. The other two, and those before
        // \par, are text and have to be trimmed, while the font name must not show up at all.
        QTest::newRow("title with spaces and trailing break")
            << QByteArray("{\\rtf1\\ansi{\\fonttbl\\f0\\fswiss Helvetica;}\\f0\\fs24   My Title  \\par\n}") << "My Title";
        // Text that is nothing but white space after decoding counts as absent.
        QTest::newRow("only spaces and breaks") << QByteArray("{\\rtf1\\ansi    \\par \\line \\tab }") << "";
        QTest::newRow("not rtf") << QByteArray("My Title") << "";
        QTest::newRow("empty bytes") << QByteArray() << "";
        // Groups still open at the end make the whole result absent; the readable "Hello world" is
        // not returned in part.
        QTest::newRow("truncated") << QByteArray("{\\rtf1\\ansi Hello {\\b world") << "";
        // A surplus closing brace is tolerated, because the outer group was already complete.
        QTest::newRow("unbalanced close") << QByteArray("{\\rtf1 a}}") << "a";
        QTest::newRow("leading white space and bom") << QByteArray("\xEF\xBB\xBF \n{\\rtf1 Hi}") << "Hi";
        // Bytes 0x93 and 0x94 are curly quotes only in the Windows code pages, so \ansicpg has to
        // be obeyed.
        QTest::newRow("code page quotes") << QByteArray("{\\rtf1\\ansi\\ansicpg1252 \\'93Quoted\\'94}")
                                          << QString::fromUtf8("“Quoted”");
        QTest::newRow("eastern european code page") << QByteArray("{\\rtf1\\ansi\\ansicpg1250 \\'9a\\'e8}")
                                                    << QString::fromUtf8("šč");
        // The font's charset overrides the document's code page. Bytes 82 and a0 come from two
        // escapes but form one Shift-JIS character, so they must be joined before decoding; \f0
        // then switches back for the x.
        QTest::newRow("font charset decides")
            << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}{\\f1\\fnil\\fcharset128 Mincho;}}"
                          "\\f1 \\'82\\'a0\\f0 x}")
            << QString::fromUtf8("あx");
        QTest::newRow("unicode with fallback") << QByteArray("{\\rtf1\\uc1 caf\\u233e}") << QString::fromUtf8("café");
        // A hex escape counts as one fallback character: \'80 is dropped and the 5 stays.
        QTest::newRow("unicode fallback as hex") << QByteArray("{\\rtf1\\uc1 \\u8364\\'805}")
                                                 << QString::fromUtf8("€5");
        QTest::newRow("unicode without fallback") << QByteArray("{\\rtf1\\uc0 \\u8226 item}")
                                                  << QString::fromUtf8("•item");
        QTest::newRow("negative unicode and surrogates") << QByteArray("{\\rtf1\\uc1 \\u-10179?\\u-8704?!}")
                                                         << QString::fromUtf8("😀!");
        // Inside the inner group two characters are skipped, both x. Closing it restores a count
        // of one, so only the y goes and the z remains.
        QTest::newRow("uc is scoped to its group") << QByteArray("{\\rtf1\\uc1 {\\uc2 \\u233 xx}\\u233 yz}")
                                                   << QString::fromUtf8("ééz");
        QTest::newRow("escaped braces") << QByteArray("{\\rtf1 a\\{b\\}c\\\\d}") << "a{b}c\\d";
        QTest::newRow("special words") << QByteArray("{\\rtf1 a\\emdash b\\~c\\ldblquote d\\rdblquote}")
                                       << QString::fromUtf8("a—b\u00A0c“d”");
        QTest::newRow("line and tab") << QByteArray("{\\rtf1 a\\line b\\tab c}") << QString::fromUtf8("a\u2028b\tc");
        QTest::newRow("ignorable destination") << QByteArray("{\\rtf1 {\\*\\somethingnew hidden}shown}") << "shown";
        QTest::newRow("known destinations")
            << QByteArray("{\\rtf1{\\info{\\title T}{\\author A}}{\\stylesheet{\\s0 Normal;}}"
                          "{\\header head}{\\footnote note}body}")
            << "body";
        QTest::newRow("hyperlink result kept, instruction hidden")
            << QByteArray("{\\rtf1 see {\\field{\\*\\fldinst{HYPERLINK \"https://example.com\"}}{\\fldrslt{here}}}.}")
            << "see here.";
        QTest::newRow("include field shows only its result")
            << QByteArray("{\\rtf1 {\\field{\\*\\fldinst INCLUDETEXT \"/etc/passwd\"}{\\fldrslt cached}}}") << "cached";
        QTest::newRow("object ignored") << QByteArray("{\\rtf1 a{\\object{\\*\\objdata 0102}{\\result r}}b}") << "ab";
        // \bin4 makes the next four bytes raw data, even in a skipped group. Counting those braces
        // would close the groups early; instead the brace after b ends the skipped group and c is
        // kept.
        QTest::newRow("binary inside skipped group")
            << QByteArray("{\\rtf1 a{\\*\\blob \\bin4 }}}}b}c}") << "ac";
        QTest::newRow("hidden text") << QByteArray("{\\rtf1 a{\\v secret}b}") << "ab";
        QTest::newRow("picture is an attachment character")
            << QByteArray("{\\rtf1 a{\\pict\\pngblip 89504e47}b}") << QString::fromUtf8("a\uFFFCb");
        // Each \cell gives one newline and \row adds none, otherwise a blank line would stand
        // before "after".
        QTest::newRow("table cells end in newlines")
            << QByteArray("{\\rtf1\\trowd\\cellx1000\\cellx2000\\intbl A\\cell B\\cell\\row\\pard after}")
            << "A\nB\nafter";
        // An escape without hex digits is dropped and the zz after it stays as text. In the second
        // one the lone 4 is lost, but the brace must still close the group.
        QTest::newRow("broken hex escape") << QByteArray("{\\rtf1 a\\'zzb\\'4}") << "azzb";
        QTest::newRow("control word at end of input") << QByteArray("{\\rtf1 a\\") << "";
    }
    void plainString()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, plain);
        const auto result = BinderRTF::plainString(rtf);
        // An empty expectation demands no value at all, so a result holding an empty string fails
        // too.
        if (plain.isEmpty())
            QVERIFY2(!result, qPrintable(result.value_or(QString())));
        else
            QCOMPARE(result.value_or(QStringLiteral("<absent>")), plain);
    }

    // The thread keeps its decoders from one text to the next: what one text
    // leaves unfinished never reaches the next, and a text naming more code
    // pages than are kept still decodes each of them.
    void decodersStartAfreshForEveryText()
    {
        // The text stops after e3 81, the first two bytes of a three-byte UTF-8 character. The
        // next text opens with 82, which would complete it as あ if those bytes were still pending.
        QVERIFY(BinderRTF::plainString(QByteArray("{\\rtf1\\ansi\\ansicpg65001 x\\'e3\\'81}")));
        const std::optional<QString> next = BinderRTF::plainString(QByteArray("{\\rtf1\\ansi\\ansicpg65001 \\'82y}"));
        QVERIFY(next && next->endsWith(QLatin1Char('y')) && !next->contains(QString::fromUtf8("あ")));

        // Each pair is an \fcharset number and the byte to decode under it. Byte e0 occurs for
        // 177, 186 and 163 and must give א, ą and à, so a decoder picked for the wrong font shows
        // up.
        const std::pair<int, const char *> pages[] = {{0, "e9"},   {161, "e1"}, {162, "fe"}, {177, "e0"},
                                                     {178, "c7"}, {186, "e0"}, {204, "c4"}, {238, "9a"},
                                                     {163, "e0"}, {222, "a1"}};
        QByteArray fonts("{\\rtf1\\ansi\\ansicpg1252{\\fonttbl");
        QByteArray text;
        for (int i = 0; i < int(std::size(pages)); ++i) {
            fonts += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset" + QByteArray::number(pages[i].first) + " F;}";
            text += "\\f" + QByteArray::number(i) + " \\'" + pages[i].second;
        }
        // The second pass meets whatever decoders the first one left behind and must give the same
        // text.
        for (int pass = 0; pass < 2; ++pass)
            QCOMPARE(BinderRTF::plainString(fonts + "}" + text + "}"), QString::fromUtf8("éαşאاąДšàก"));
    }

    void absentBytesGiveAbsent()
    {
        QVERIFY(!BinderRTF::plainString(std::optional<QByteArray>()));
        QCOMPARE(BinderRTF::plainString(std::optional<QByteArray>(QByteArray("{\\rtf1 x}"))), QStringLiteral("x"));
    }

    void wordProcessorSample()
    {
        // Several tables here hold readable text or separators, such as the font names, the style
        // name, the author and the semicolons of the color table. None of it may leak into the
        // result.
        const QByteArray rtf =
            "{\\rtf1\\adeflang1025\\ansi\\ansicpg1252\\uc1\\adeff0\\deff0\\stshfdbch0\\stshfloch31506"
            "{\\fonttbl{\\f0\\fbidi \\froman\\fcharset0\\fprq2{\\*\\panose 02020603050405020304}Times New Roman;}"
            "{\\f37\\fbidi \\fswiss\\fcharset0\\fprq2{\\*\\panose 020f0502020204030204}Calibri;}}\r\n"
            "{\\colortbl;\\red0\\green0\\blue0;\\red0\\green0\\blue255;}\r\n"
            "{\\*\\defchp \\f31506\\fs22 }{\\stylesheet{\\ql \\li0\\ri0\\widctlpar\\wrapdefault\\aspalpha\\aspnum"
            "\\faauto\\adjustright\\rin0\\lin0\\itap0 \\rtlch\\fcs1 \\af0\\afs22\\alang1025 \\ltrch\\fcs0 "
            "\\fs22\\lang1033\\langfe1033\\cgrid\\langnp1033\\langfenp1033 \\snext0 \\sqformat \\spriority0 Normal;}}\r\n"
            "{\\*\\rsidtbl \\rsid1315883\\rsid9183811}{\\mmathPr\\mmathFont34\\mbrkBin0}"
            "{\\info{\\author Someone}{\\creatim\\yr2024\\mo3\\dy1\\hr10\\min20}{\\version1}}"
            "{\\*\\xmlnstbl {\\xmlns1 http://schemas.example.com/office/word/2003/wordml}}"
            "\\paperw12240\\paperh15840\\margl1440\\margr1440 \\ltrpar \\sectd \\ltrsect\r\n"
            "\\pard\\plain \\ltrpar\\ql \\li0\\ri0\\sa160\\sl259\\slmult1\\widctlpar\\wrapdefault\\aspalpha"
            "\\aspnum\\faauto\\adjustright\\rin0\\lin0\\itap0\\pararsid9183811 \\rtlch\\fcs1 \\af0\\afs22 "
            "\\ltrch\\fcs0 \\f37\\fs22\\insrsid9183811 Quarterly \\'93plan\\'94\\par }"
            "{\\*\\themedata 504b0304}{\\*\\datastore 0105000002000000}}";
        QCOMPARE(BinderRTF::plainString(rtf), QString::fromUtf8("Quarterly “plan”"));
    }

    void hostileNestingIsRefused()
    {
        // Opening and closing braces match here, so depth is the only ground for refusal.
        QByteArray deep = "{\\rtf1 ";
        deep += QByteArray(200000, '{');
        deep += "x";
        deep += QByteArray(200000, '}');
        deep += "}";
        QVERIFY(!BinderRTF::plainString(deep));

        // This nesting sits inside an ignorable group, so the skipping of groups has to cope with
        // the depth as well. It is also never closed.
        QByteArray skippedDeep = "{\\rtf1 {\\*\\x ";
        skippedDeep += QByteArray(100000, '{');
        QVERIFY(!BinderRTF::plainString(skippedDeep));
    }

    void manyBrokenEscapesDoNotRecurse()
    {
        // Each escape is followed by a backslash instead of hex digits. Handling the broken one by
        // calling the parser again would go 200000 calls deep.
        QByteArray rtf = "{\\rtf1 ";
        for (int i = 0; i < 200000; ++i)
            rtf += "\\'";
        rtf += "ok}";
        QCOMPARE(BinderRTF::plainString(rtf), QStringLiteral("ok"));
    }
};

QUILLSTEAD_TEST_MAIN(BinderRTFTest)
#include "tst_BinderRTF.moc"
