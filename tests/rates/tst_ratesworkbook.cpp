// The exchange table's workbook: libxlsxwriter is loaded when the first workbook is written,
// so that a start of the program does not load it (and the zip and crypto libraries it needs).
#include "rates/RatesWorkbook.h"

#include <QtTest>

class RatesWorkbookTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void libraryIsLoadedByTheFirstWorkbook();
};

namespace {

bool workbookLibraryLoaded() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libxlsxwriter");
}

} // namespace

void RatesWorkbookTest::libraryIsLoadedByTheFirstWorkbook() {
    QVERIFY(!workbookLibraryLoaded());
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("curs.xlsx"));
    const QList<ExchangeRow> rows{{QStringLiteral("Dolarul SUA"), QStringLiteral("USD"),
                                   QStringLiteral("35153"), QStringLiteral("3,5153")}};
    QString error;
    QVERIFY2(RatesWorkbook::write(rows, path, &error), qPrintable(error));
    QVERIFY(workbookLibraryLoaded());
    QFile workbook(path);
    QVERIFY(workbook.open(QIODevice::ReadOnly));
    QCOMPARE(workbook.read(2), QByteArray("PK")); // a zip file, as .xlsx files are
}

QTEST_GUILESS_MAIN(RatesWorkbookTest)
#include "tst_ratesworkbook.moc"
