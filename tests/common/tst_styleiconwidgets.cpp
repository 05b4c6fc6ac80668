// A standard icon read when first drawn: it draws as the style's own icon does.
#include "common/widgets/StyleIconWidgets.h"

#include <QtTest>
#include <QtWidgets>

class StyleIconWidgetsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void drawsAsTheStylesIcon_data();
    void drawsAsTheStylesIcon();
};

void StyleIconWidgetsTest::drawsAsTheStylesIcon_data() {
    QTest::addColumn<int>("which");
    QTest::addColumn<int>("side");
    QTest::newRow("arrow down, 16") << int(QStyle::SP_ArrowDown) << 16;
    QTest::newRow("arrow down, 32") << int(QStyle::SP_ArrowDown) << 32;
    QTest::newRow("message box icon, 24") << int(QStyle::SP_MessageBoxWarning) << 24;
}

// The icon from StyleIconWidgets::standardIcon must match the style's own standardIcon. It must
// list the same sizes, and in Normal and Disabled modes it must give the same image at the row's
// side length.
void StyleIconWidgetsTest::drawsAsTheStylesIcon() {
    QFETCH(int, which);
    QFETCH(int, side);
    QStyle* style = QApplication::style();
    const auto pixmap = QStyle::StandardPixmap(which);
    const QIcon deferred = StyleIconWidgets::standardIcon(style, pixmap);
    QVERIFY(!deferred.isNull());
    const QIcon standard = style->standardIcon(pixmap);
    QCOMPARE(deferred.availableSizes(), standard.availableSizes());
    for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
        const QImage shown = deferred.pixmap(QSize(side, side), mode).toImage();
        QVERIFY(!shown.isNull());
        QCOMPARE(shown, standard.pixmap(QSize(side, side), mode).toImage());
    }
    // In a line edit, as the port list's button has it.
    QLineEdit edit;
    // Added to a line edit's trailing position, the returned action must still carry a non-null
    // icon.
    QAction* action = edit.addAction(deferred, QLineEdit::TrailingPosition);
    QVERIFY(!action->icon().isNull());
}

QTEST_MAIN(StyleIconWidgetsTest)
#include "tst_styleiconwidgets.moc"
