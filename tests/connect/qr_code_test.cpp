// The QR codes of the authenticator set-up read back to the text they were made of.
#include "kit/connect/qr_code.h"

#include "qr_decode.h"

#include <QStandardPaths>
#include <QTest>

// Encodes texts as QR matrices and has zbarimg read them back, so a row passes only when an
// independent reader recovers the exact text. initTestCase runs first, and its failure ends the
// run before any round trip starts. The last two tests need no reader: they look at the edges of
// the matrix and at input that gives no code.
class QrCodeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty(),
                 "zbarimg (Debian package zbar-tools) reads the codes back");
    }

    void decodesToTheText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("otpauth address")
            << "otpauth://totp/Vemba:%2B77010000003?secret=JBMRJ6EKCWZR0FQOGWITP2VPTILP1DCI&issuer=Vemba"
               "&algorithm=SHA1&digits=6&period=30";
        QTest::newRow("lower case and symbols") << "otpauth://totp/a%20b?secret=abc&x=~_.-";
        QTest::newRow("Cyrillic and Kazakh") << QString::fromUtf8("otpauth://totp/Дастархан:Әлия?secret=ABC");
        QTest::newRow("long") << QStringLiteral("otpauth://totp/x?secret=") + QString(600, u'A');
    }
    void decodesToTheText()
    {
        QFETCH(QString, text);
        const auto code = KelmarQrCode::encode(text);
        QVERIFY(code);
        // The smallest QR code, version 1, has 17 + 4 * 1 = 21 modules per side. Without this
        // bound a side of 17 would pass the remainder check below.
        QVERIFY(code->size() >= 21);
        QCOMPARE((code->size() - 17) % 4, 0); // 17 + 4 * version modules per side
        QCOMPARE(decodeQr(*code), std::optional<QString>(text));
    }

    void matrixEdges()
    {
        const auto code = KelmarQrCode::encode(QStringLiteral("otpauth://totp/x?secret=ABC"));
        QVERIFY(code);
        // The finder pattern's corner is dark; outside the square everything is light.
        QVERIFY(code->dark(0, 0));
        QVERIFY(code->dark(code->size() - 1, 0));
        QVERIFY(!code->dark(-1, 0));
        QVERIFY(!code->dark(0, code->size()));
    }

    void nothingToEncode()
    {
        QVERIFY(!KelmarQrCode::encode(QString()));
        // Even the largest QR version holds fewer than 8000 characters, so the answer must be none
        // rather than a code of a shortened text.
        QVERIFY(!KelmarQrCode::encode(QString(8000, u'x')));
    }
};

QTEST_GUILESS_MAIN(QrCodeTest)
#include "qr_code_test.moc"
