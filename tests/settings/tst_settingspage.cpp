// The Settings tab under the offscreen platform: what its pages let the user change.
#include "settings/Options.h"
#include "settings/widgets/SettingsPage.h"

#include <QtTest>
#include <QtWidgets>

class SettingsPageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void noPageChangesThePasswordKey();
};

// "Enhanced Security" picks the key of every stored password; a toggle during a run would
// leave every password held in memory under the other key. It is set in corvex.ini only.
void SettingsPageTest::noPageChangesThePasswordKey() {
    Options options;
    SettingsPage page(options);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    auto* notebook = page.findChild<QTabWidget*>(QStringLiteral("PageControl2"));
    QVERIFY(notebook);
    int clicked = 0;
    for (int tab = 0; tab < notebook->count(); ++tab) {
        notebook->setCurrentIndex(tab);
        for (QCheckBox* box : page.findChildren<QCheckBox*>()) {
            if (!box->isVisibleTo(&page) || !box->isEnabled()) continue;
            box->click();
            ++clicked;
            QVERIFY2(options.flag("enhsec"), qPrintable(box->text()));
        }
    }
    QVERIFY(clicked > 0);
}

QTEST_MAIN(SettingsPageTest)
#include "tst_settingspage.moc"
