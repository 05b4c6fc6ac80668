// Every field a user types into or picks from, on every page and dialog, has a name a screen
// reader can say: an accessible name or the label it is the buddy of, in the interface
// language of the moment.
#include "EveryPage.h"
#include "WindowFixture.h"

#include <QtTest>
#include <QtWidgets>

namespace {

bool isField(const QWidget* control) {
    return qobject_cast<const QLineEdit*>(control) || qobject_cast<const QComboBox*>(control) ||
           qobject_cast<const QAbstractSpinBox*>(control) ||
           qobject_cast<const QTextEdit*>(control) ||
           qobject_cast<const QPlainTextEdit*>(control) ||
           qobject_cast<const QAbstractItemView*>(control);
}

// The line edit inside a combo or a spin box belongs to that field.
bool partOfAnotherField(const QWidget* control) {
    for (const QWidget* step = control->parentWidget(); step && !step->isWindow();
         step = step->parentWidget())
        if (isField(step)) return true;
    return false;
}

// What a screen reader says for the field: its accessible name, or the text of the label
// beside it (among its siblings, where the accessibility layer looks) whose buddy it is.
QString spokenName(const QWidget* field) {
    if (!field->accessibleName().isEmpty()) return field->accessibleName();
    if (const QWidget* parent = field->parentWidget())
        for (const QLabel* label : parent->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
            if (label->buddy() == field) return label->text().remove(u'&').trimmed();
    return {};
}

QString fieldPath(const QWidget* field, const QWidget* view) {
    QStringList steps;
    for (const QWidget* step = field; step && step != view; step = step->parentWidget())
        steps.prepend(step->objectName().isEmpty()
                          ? QString::fromLatin1(step->metaObject()->className())
                          : step->objectName());
    return view->objectName() + u'/' + steps.join(u'/');
}

// Fields whose captions are English in both languages, as the program has them.
const QStringList englishInBothLanguages = {
    QStringLiteral("TForm28/Edit1"),               // import: "URL"
    QStringLiteral("TForm28/Edit2"),               // import: "Enter Password"
    QStringLiteral("TabSheet16/Edit14"),           // export page: "Password"
    QStringLiteral("TForm26/Edit1"),               // TV search: "Search for:"
    QStringLiteral("TForm8/Memo1"),                // "AutoText"
    QStringLiteral("TabSheet18/Memo12"),           // "Most Frequently Asked Questions"
    QStringLiteral("TForm7/GroupBox1/Memo1"),      // "Corvex Shortcuts"
    QStringLiteral("TabSheet8/Edit17"),            // "WM corvex.exe path or COM port"
    QStringLiteral("TForm13/GroupBox10/ListBox4"), // "Active", the same word
};

bool englishInBoth(const QString& path) {
    return std::any_of(englishInBothLanguages.cbegin(), englishInBothLanguages.cend(),
                       [&path](const QString& end) { return path.endsWith(end); });
}

} // namespace

class AccessibleNamesTest : public QObject, public WindowFixture {
    Q_OBJECT

private Q_SLOTS:
    void init() { QVERIFY(openWindow()); }
    void cleanup() { closeWindow(); }

    void everyFieldHasANameInBothLanguages();
};

void AccessibleNamesTest::everyFieldHasANameInBothLanguages() {
    QStringList failures;
    QHash<QString, QString> englishNames;
    int fieldsSeen = 0;
    const QStringList places =
        EveryPage::walk(*window, fixture->options(), [&](const EveryPage::View& view) {
            for (QWidget* control : view.shownControls()) {
                if (!isField(control) || partOfAnotherField(control)) continue;
                ++fieldsSeen;
                const QString path = fieldPath(control, view.widget);
                const QString name = spokenName(control);
                if (name.isEmpty()) {
                    failures << view.place + QStringLiteral(": no name for ") + path;
                } else if (view.language == Language::English) {
                    englishNames.insert(path, name);
                } else if (englishNames.value(path) == name && !englishInBoth(path)) {
                    failures << view.place + QStringLiteral(": still English \"") + name +
                                    QStringLiteral("\" for ") + path;
                }
            }
        });
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
    // The walk saw the pages and dialogs the fields are on.
    for (const char* place :
         {"TabSheet6 > TabSheet8 (Romanian)", "TabSheet3 > TabSheet16 (English)",
          "TForm10 (Romanian)", "TForm26 (English)"})
        QVERIFY2(places.contains(QString::fromLatin1(place)), place);
    QVERIFY(fieldsSeen > 40);
}

QTEST_MAIN(AccessibleNamesTest)
#include "tst_accessiblenamewidgets.moc"
