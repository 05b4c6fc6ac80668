/*
 * Checks HtmlText::fromHtml against a table of rows, each an HTML fragment and the plain text it
 * must become, and visibleText compares the two for every row. The rows fix the layout rules.
 * Block elements and table rows start new lines, and cells are joined by tabs. Paragraphs leave an
 * empty line between them, and white space folds outside pre. Head, script, style, noscript,
 * comments and hidden elements add no text. QTEST_GUILESS_MAIN runs the rows without a GUI
 * application.
 */
#include "common/HtmlText.h"

#include <QTest>

class HtmlTextTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void visibleText_data();
    void visibleText();
};

void HtmlTextTest::visibleText_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("text");
    // Each row streams the HTML first and the expected text second, in the order the columns were
    // added above.
    QTest::newRow("block per line") << "<div>one</div><div>two</div>"
                                    << "one\ntwo";
    QTest::newRow("nested blocks give no empty lines")
        << "<div><div>one</div></div><div><h2>two</h2></div>"
        << "one\ntwo";
    QTest::newRow("white space folds") << "<div>  one \n\t  two  </div>"
                                       << "one two";
    QTest::newRow("inline elements stay on the line")
        << "<div>06:00 <b>News</b> <i>at six</i></div>"
        << "06:00 News at six";
    QTest::newRow("line breaks") << "one<br>two<br><br>three"
                                 << "one\ntwo\n\nthree";
    QTest::newRow("paragraphs stand a line apart") << "<p>one</p><p>two</p>"
                                                   << "one\n\ntwo";
    // The space between the two td elements and the spaces around Film vanish: cells are joined by
    // exactly one tab, and the text in each cell is trimmed.
    QTest::newRow("table rows and cells")
        << "<table><tr><td>20:30</td> <td> Film </td></tr><tr><th>21:00</th><td>News</td></tr>"
           "</table>"
        << "20:30\tFilm\n21:00\tNews";
    // Inside a cell only the rows of a table end a line; div and p there join with a single space,
    // so Film and at nine stay on the row's line.
    QTest::newRow("blocks other than tables inside cells keep the row on one line")
        << "<table><tr><td><div>20:30</div></td><td><p>Film</p><div>at nine</div></td></tr></table>"
        << "20:30\tFilm at nine";
    // A listing laid out in a cell of the page's frame table: its rows are lines.
    QTest::newRow("rows of a table nested in a cell start their own lines")
        << "<table><tr><td>Menu</td><td><h2>PRO TV</h2><table>"
           "<tr><td>20:00</td><td><div>Stiri</div></td></tr>"
           "<tr><td>21:00</td><td>Film</td></tr></table>Sfarsit</td></tr></table>"
        << "Menu\tPRO TV\n20:00\tStiri\n21:00\tFilm\nSfarsit";
    QTest::newRow("tables nested two deep")
        << "<table><tr><td><table><tr><td><table><tr><td>06:00</td><td>Stiri</td></tr>"
           "<tr><td>07:00</td><td>Sport</td></tr></table></td></tr></table></td></tr></table>"
        << "06:00\tStiri\n07:00\tSport";
    // The nested table's last row has already ended the line, so the next cell c starts a fresh
    // line with its tab in front: a, b, then tab and c, then d.
    QTest::newRow("the cell after a nested table")
        << "<table><tr><td><table><tr><td>a</td></tr><tr><td>b</td></tr></table></td>"
           "<td>c</td></tr><tr><td>d</td></tr></table>"
        << "a\nb\n\tc\nd";
    QTest::newRow("spaces before a block on the next line are dropped")
        << "<div>one </div>\n  <div>  two</div>"
        << "one\ntwo";
    QTest::newRow("head, script and style left out")
        << "<html><head><title>Title</title><style>b{}</style><script>var x;</script></head>"
           "<body><script>document.write('x')</script>text<noscript>no</noscript></body></html>"
        << "text";
    // The no-break space survives as U+00A0 and does not fold into a plain space with the white
    // space around it.
    QTest::newRow("entities decoded")
        << "<div>Tom &amp; Jerry &lt;3&gt; &#259;&icirc; a&nbsp;b</div>"
        << QStringLiteral("Tom & Jerry <3> \u0103\u00ee a\u00a0b");
    QTest::newRow("preformatted text kept") << "<pre>a  b\n  c</pre>"
                                            << "a  b\n  c";
    // The display test ignores case, so DISPLAY in capitals still hides y.
    QTest::newRow("hidden elements left out")
        << "<div hidden>x</div><div style=\"DISPLAY: none\">y</div><div>z</div>"
        << "z";
    QTest::newRow("comments left out") << "one<!-- 10:00 -->two"
                                       << "onetwo";
    // Unclosed div and td elements still break lines and separate cells, as if each were closed
    // where the next one opens.
    QTest::newRow("unclosed tags") << "<div>one<div>two<table><tr><td>a<td>b"
                                   << "one\ntwo\na\tb";
    QTest::newRow("text around blocks") << "before<div>inside</div>after"
                                        << "before\ninside\nafter";
    QTest::newRow("empty page") << ""
                                << "";
}

// Runs once for each row of visibleText_data; QCOMPARE shows both strings when they differ.
void HtmlTextTest::visibleText() {
    QFETCH(QString, html);
    QFETCH(QString, text);
    QCOMPARE(HtmlText::fromHtml(html), text);
}

QTEST_GUILESS_MAIN(HtmlTextTest)
#include "tst_htmltext.moc"
