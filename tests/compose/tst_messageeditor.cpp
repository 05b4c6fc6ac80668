// The message editor's rules on the real core: counters per operator, NoSpaces, Add Spaces in
// both methods, the diacritics folding (also as the send funnel applies it) and the signature.
#include "CoreFixture.h"
#include "compose/EditorFeature.h"
#include "compose/TextTransforms.h"

#include <QtTest>

namespace {

// Makes count copies of c, which puts a text exactly at a segment boundary.
QString repeated(int count, char16_t c = u'x') {
    return QString(count, QChar(c));
}

} // namespace

class MessageEditorTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // editor is borrowed from the fixture's core; it is valid only until cleanup destroys the
    // fixture, and the next init sets it again.
    void init() {
        fixture = std::make_unique<CoreFixture>();
        editor = fixture->core->editor.get();
    }
    void cleanup() { fixture.reset(); }

    void counters_data();
    void counters();
    void operatorChangeRecounts();
    void noSpaces_data();
    void noSpaces();
    void addSpaces_data();
    void addSpaces();
    void alternateAddSpacesRestoresTheTextBeforeNoSpaces();
    void alternateAddSpacesWithoutNoSpacesDoesNothing();
    void formatAnsi_data();
    void formatAnsi();
    void sendingFoldsTheDiacritics();
    void signature_data();
    void signature();

private:
    std::unique_ptr<CoreFixture> fixture;
    EditorFeature* editor = nullptr;
};

void MessageEditorTest::counters_data() {
    QTest::addColumn<Operator>("choice");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("queue");
    QTest::addColumn<int>("left");
    // queue is the label text for the number of segments, and left and leftNoSpaces are segment
    // length minus counted length, with and without spaces.
    QTest::addColumn<int>("leftNoSpaces");

    QTest::newRow("MyX empty") << Operator::MyX << ""
                               << "Queue 0" << 160 << 160;
    QTest::newRow("Zapp empty") << Operator::Zapp << ""
                                << "Queue 0" << 130 << 130;
    const struct {
        Operator choice;
        int length;
        const char* queue;
    } steps[] = {
        {Operator::MyX, 1, "Queue 1"},     {Operator::MyX, 160, "Queue 1"},
        {Operator::MyX, 161, "Queue 2"},   {Operator::MyX, 320, "Queue 2"},
        {Operator::MyX, 321, "Queue 3"},   {Operator::MyX, 480, "Queue 3"},
        {Operator::MyX, 481, "Queue >3"},  {Operator::Zapp, 130, "Queue 1"},
        {Operator::Zapp, 131, "Queue 2"},  {Operator::Zapp, 260, "Queue 2"},
        {Operator::Zapp, 261, "Queue 3"},  {Operator::Zapp, 390, "Queue 3"},
        {Operator::Zapp, 391, "Queue >3"},
    };
    // left is the segment minus the length, so MyX with 161 gives 160 - 161 = -1 and Queue 2. Zapp
    // with 391 passes three 130 segments (390 in all), so the label shows >3.
    for (const auto& step : steps) {
        const int segment = step.choice == Operator::MyX ? 160 : 130;
        QTest::addRow("%s %d", step.choice == Operator::MyX ? "MyX" : "Zapp", step.length)
            << step.choice << repeated(step.length) << step.queue << segment - step.length
            << segment - step.length;
    }
    // a b  c has six characters, three of them spaces: 154 left, and 157 without the spaces.
    QTest::newRow("the second counter leaves the spaces out") << Operator::MyX << "a b  c"
                                                              << "Queue 1" << 154 << 157;
    // A lone newline counts two, and so does CR LF, so both texts count six: 154.
    QTest::newRow("line break counts two") << Operator::MyX << "ab\ncd"
                                           << "Queue 1" << 154 << 154;
    QTest::newRow("CR LF counts two") << Operator::MyX << "ab\r\ncd"
                                      << "Queue 1" << 154 << 154;
    // 158 x and a newline counted as two fill 160 exactly. 159 x and a newline make 161, one
    // character into a second segment.
    QTest::newRow("line break fills the segment") << Operator::MyX << repeated(158) + "\n"
                                                  << "Queue 1" << 0 << 0;
    QTest::newRow("line break crosses the segment") << Operator::MyX << repeated(159) + "\n"
                                                    << "Queue 2" << -1 << -1;
    // The emoji takes two UTF-16 units but counts one, so "ok " and the emoji count four: 130 - 4
    // = 126, and 127 without the space.
    QTest::newRow("letter outside the basic plane counts one")
        << Operator::Zapp << QString::fromUtf8("ok \xF0\x9F\x98\x80") << "Queue 1" << 126 << 127;
}

void MessageEditorTest::counters() {
    QFETCH(Operator, choice);
    QFETCH(QString, text);
    QFETCH(QString, queue);
    QFETCH(int, left);
    QFETCH(int, leftNoSpaces);
    fixture->form().setOperator(choice);
    fixture->form().setMessage(text);
    const MessageCount count = editor->count();
    QCOMPARE(count.queue, queue);
    QCOMPARE(count.charsLeft, left);
    QCOMPARE(count.charsLeftNoSpaces, leftNoSpaces);
    // overSegment must be true exactly when charsLeft is negative.
    QCOMPARE(count.overSegment(), left < 0);
}

// 140 characters fit one segment under the default operator. Switching to Zapp recounts the same
// text with no new input: 130 - 140 = -10 and Queue 2.
void MessageEditorTest::operatorChangeRecounts() {
    fixture->form().setMessage(repeated(140));
    QCOMPARE(editor->count().queue, QStringLiteral("Queue 1"));
    fixture->form().setOperator(Operator::Zapp);
    QCOMPARE(editor->count().queue, QStringLiteral("Queue 2"));
    QCOMPARE(editor->count().charsLeft, -10);
}

void MessageEditorTest::noSpaces_data() {
    QTest::addColumn<QString>("text");
    // Each run of spaces is removed, and the character after it is raised only when it is a to z;
    // the first character is raised too. That is why ?yes and ţară keep their small letters, while
    // tabs and line breaks stay and do not count as spaces.
    QTest::addColumn<QString>("result");

    QTest::newRow("hint's example") << "hello world"
                                    << "HelloWorld";
    QTest::newRow("run of spaces after a comma") << "ok,  see you"
                                                 << "Ok,SeeYou";
    QTest::newRow("leading spaces") << "  leading"
                                    << "Leading";
    QTest::newRow("single letters") << "a b"
                                    << "AB";
    QTest::newRow("trailing space") << "Done "
                                    << "Done";
    QTest::newRow("only spaces") << "   "
                                 << "";
    QTest::newRow("capitals, digits and signs stay") << "Go 2 day! ?yes"
                                                     << "Go2Day!?yes";
    QTest::newRow("diacritics are no a-z") << "la ţară"
                                           << "Laţară";
    QTest::newRow("tabs and line breaks are no spaces") << "a\tb\nc d"
                                                        << "A\tb\ncD";
}

void MessageEditorTest::noSpaces() {
    QFETCH(QString, text);
    QFETCH(QString, result);
    fixture->form().setMessage(text);
    // The button handler is called directly, and the result is read back from the form.
    editor->Button7Click();
    QCOMPARE(fixture->form().message(), result);
}

void MessageEditorTest::addSpaces_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("uppercaseAfter");
    // Add Spaces puts a space before each capital and lowers it, apart from the first character.
    // After . , ; ? and ! it puts a space and keeps the capital only when checkbox6 is on. After a
    // colon the capital is lowered, and a capital that already follows a space stays as it is.
    QTest::addColumn<QString>("result");

    QTest::newRow("words") << "HelloWorld" << true << "Hello world";
    QTest::newRow("after a full stop, option on")
        << "Hello.HowAreYou" << true << "Hello. How are you";
    QTest::newRow("after a full stop, option off")
        << "Hello.HowAreYou" << false << "Hello. how are you";
    QTest::newRow("after a comma, option on") << "Ok,SeeYou" << true << "Ok, See you";
    QTest::newRow("after ; ? !, option on") << "A;B?C!D" << true << "A; B? C! D";
    QTest::newRow("after a colon the capital is lowered") << "Note:This" << true << "Note: this";
    QTest::newRow("capital after a space stays") << "Say Hi" << true << "Say Hi";
    QTest::newRow("first character untouched") << "ABC" << true << "A b c";
    QTest::newRow("capital after a line break") << "Hi\nThere" << true << "Hi\n there";
    QTest::newRow("diacritic capitals stay") << "ŢaraMea" << true << "Ţara mea";
    QTest::newRow("nothing to do") << "all lower" << true << "all lower";
    QTest::newRow("empty") << "" << true << "";
}

void MessageEditorTest::addSpaces() {
    QFETCH(QString, text);
    QFETCH(bool, uppercaseAfter);
    QFETCH(QString, result);
    fixture->options().setValue("checkbox6", uppercaseAfter);
    fixture->form().setMessage(text);
    editor->Button22Click();
    QCOMPARE(fixture->form().message(), result);
}

// With checkbox21 on, NoSpaces keeps a copy of the text it replaced, and Add Spaces restores that
// copy exactly, leading and trailing spaces included. A second Add Spaces restores the same copy
// again, so the copy is not used up.
void MessageEditorTest::alternateAddSpacesRestoresTheTextBeforeNoSpaces() {
    fixture->options().setValue("checkbox21", true);
    const QString typed = QStringLiteral("  see you at Home.Ok?\nbye ");
    fixture->form().setMessage(typed);
    editor->Button7Click();
    QCOMPARE(fixture->form().message(), QStringLiteral("SeeYouAtHome.Ok?\nbye"));
    editor->Button22Click();
    QCOMPARE(fixture->form().message(), typed);
    editor->Button22Click();
    QCOMPARE(fixture->form().message(), typed);
    // An empty text leaves the saved copy as it was.
    fixture->form().setMessage(QString());
    editor->Button7Click();
    editor->Button22Click();
    QCOMPARE(fixture->form().message(), typed);
}

// The option is switched on only after NoSpaces, so Add Spaces finds no copy and leaves AB as it
// is; it does not split it the ordinary way.
void MessageEditorTest::alternateAddSpacesWithoutNoSpacesDoesNothing() {
    // A NoSpaces made with the ordinary method keeps no copy either.
    fixture->form().setMessage(QStringLiteral("a b"));
    editor->Button7Click();
    fixture->options().setValue("checkbox21", true);
    editor->Button22Click();
    QCOMPARE(fixture->form().message(), QStringLiteral("AB"));
}

void MessageEditorTest::formatAnsi_data() {
    QTest::addColumn<QString>("text");
    // The cedilla and comma-below Romanian letters, and U+00B4, fold to plain letters; every other
    // character passes unchanged.
    QTest::addColumn<QString>("result");

    QTest::newRow("cedilla forms") << "Şcoală în Ţară"
                                   << "Scoala in Tara";
    QTest::newRow("comma-below forms") << "Școală în Țară"
                                       << "Scoala in Tara";
    QTest::newRow("every small letter") << "ş ţ ă î â ș ț"
                                        << "s t a i a s t";
    QTest::newRow("every capital") << "Ş Ţ Ă Î Â Ș Ț"
                                   << "S T A I A S T";
    QTest::newRow("acute accent stands for S") << "\u00B4tefan"
                                               << "Stefan";
    QTest::newRow("other letters pass") << "café Größe ł €"
                                        << "café Größe ł €";
    QTest::newRow("line breaks pass") << "ă\r\nî\n"
                                      << "a\r\ni\n";
}

void MessageEditorTest::formatAnsi() {
    QFETCH(QString, text);
    QFETCH(QString, result);
    // The free function and the menu handler must give the same result for each row.
    QCOMPARE(TextTransforms::FormatANSI(text), result);
    fixture->form().setMessage(text);
    editor->ANSIFormat1Click();
    QCOMPARE(fixture->form().message(), result);
}

// Sending goes through the funnel's Button1Click. The captured command line holds the recipient
// and the quoted text, with the mixed comma-below and cedilla letters already folded.
void MessageEditorTest::sendingFoldsTheDiacritics() {
    fixture->form().setRecipient(QStringLiteral("0722123456"));
    fixture->form().setMessage(QStringLiteral("Școală în Ţară"));
    fixture->funnel().Button1Click();
    QCOMPARE(fixture->sentCommandLines(), QStringList{"0722123456 \"Scoala in Tara\""});
}

void MessageEditorTest::signature_data() {
    QTest::addColumn<QString>("signature");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ticked");
    // ticked is the state passed to the click handler. Ticking appends the signature. Unticking
    // removes one trailing copy, and only when the text still ends with it.
    QTest::addColumn<QString>("result");

    QTest::newRow("on appends without separator") << " -- Ana"
                                                  << "Hi" << true << "Hi -- Ana";
    QTest::newRow("on with an empty text") << "Ana"
                                           << "" << true << "Ana";
    QTest::newRow("off removes the trailing copy") << " -- Ana"
                                                   << "Hi -- Ana" << false << "Hi";
    QTest::newRow("off removes only the last copy") << "Ana"
                                                    << "AnaAna" << false << "Ana";
    QTest::newRow("off when the text no longer ends with it")
        << " -- Ana"
        << "Hi -- Ana, bye" << false << "Hi -- Ana, bye";
    QTest::newRow("empty signature, on") << ""
                                         << "Hi" << true << "Hi";
    QTest::newRow("empty signature, off") << ""
                                          << "Hi" << false << "Hi";
}

void MessageEditorTest::signature() {
    QFETCH(QString, signature);
    QFETCH(QString, text);
    QFETCH(bool, ticked);
    QFETCH(QString, result);
    fixture->core->accounts.setSignature(signature);
    fixture->form().setMessage(text);
    editor->CheckBox41Click(ticked);
    QCOMPARE(fixture->form().message(), result);
    // charsLeft is recounted from the resulting text under the fixture's default operator, whose
    // segment is 160.
    QCOMPARE(editor->count().charsLeft, 160 - int(result.size()));
}

QTEST_GUILESS_MAIN(MessageEditorTest)
#include "tst_messageeditor.moc"
