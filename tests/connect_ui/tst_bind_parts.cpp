// The entry kit's small decisions without a server: the language switch's segments, selection and
// choice, the about card's rows, the texts of the account deletion sheet, and the network's logo.
#include "kit/connect/ui/about_card.h"
#include "kit/connect/ui/network_logo.h"
#include "kit/connect/ui/language_choice.h"
#include "kit/i18n/kelmar_language.h"
#include "kit/i18n/kelmar_strings.h"

#include <QBuffer>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

namespace {

// Builds a row in the form the about card takes. The value is a QVariant, so that a row can also
// have no value at all, which is not the same as a blank string.
QVariantMap fact(const QString &label, const QVariant &value)
{
    return {{QStringLiteral("label"), label}, {QStringLiteral("value"), value}};
}

// "label=value" of each shown row, checking its key on the way.
QStringList rowTexts(const QVariantList &rows)
{
    QStringList out;
    for (const QVariant &row : rows) {
        const QVariantMap map = row.toMap();
        const QString label = map.value(QStringLiteral("label")).toString();
        // A wrong key adds a line of its own instead of failing here: QVERIFY does a plain return,
        // which a function with a result cannot use. The caller's comparison then fails and names
        // the label. For "Сеть" the key must be "about-Сеть".
        if (map.value(QStringLiteral("key")).toString() != QStringLiteral("about-") + label)
            out << QStringLiteral("bad key for ") + label;
        out << label + u'=' + map.value(QStringLiteral("value")).toString();
    }
    return out;
}

// Draws a plain red image and encodes it in memory, so the logo tests need no files. The buffer
// writes straight into the returned array. The pixel format has no transparency, which suits JPEG
// as well as PNG.
QByteArray encoded(const char *format, QSize size = {30, 12})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

} // namespace

// Nothing here waits: signals between these objects arrive within the call that causes them, so
// the spies are read straight after it. Objects are built afresh in each test.
class TestBindParts : public QObject
{
    Q_OBJECT

private slots:
    void languageSwitchSegments();
    void languageSwitchFollowsAndChooses();
    void languageSwitchWithoutLanguage();
    void aboutRows_data();
    void aboutRows();
    void aboutCardFollowsItsSettings();
    void accountDeletionTexts_data();
    void accountDeletionTexts();
    void logoSource_data();
    void logoSource();
    void logoAndMark();
};

// Fixes the order, Russian first, and the shape of each segment: the label in its own language,
// the code as the value, and a key made of "language." and that code.
void TestBindParts::languageSwitchSegments()
{
    const QVariantList segments = KelmarLanguageChoice::segments();
    QCOMPARE(segments.size(), 2);
    const QVariantMap ru = segments.at(0).toMap();
    const QVariantMap kk = segments.at(1).toMap();
    QCOMPARE(ru.value(QStringLiteral("label")).toString(), QStringLiteral("Русский"));
    QCOMPARE(ru.value(QStringLiteral("key")).toString(), QStringLiteral("language.ru"));
    QCOMPARE(ru.value(QStringLiteral("value")).toString(), QStringLiteral("ru"));
    QCOMPARE(kk.value(QStringLiteral("label")).toString(), QStringLiteral("Қазақша"));
    QCOMPARE(kk.value(QStringLiteral("key")).toString(), QStringLiteral("language.kk"));
    QCOMPARE(kk.value(QStringLiteral("value")).toString(), QStringLiteral("kk"));
}

// The language object holds the truth and the switch follows it. A choice on the switch goes to
// the language, which stores it, and the change comes back to the switch as its new selection and
// name.
void TestBindParts::languageSwitchFollowsAndChooses()
{
    // Declared before the language, because the callback keeps a reference to this map and must
    // not outlive it.
    QMap<QString, std::optional<QString>> stored;
    KelmarLanguage language(QStringLiteral("ru"), [&stored](const QString &key, const std::optional<QString> &value) {
        stored.insert(key, value);
    });
    KelmarLanguageChoice choice;
    choice.setLanguage(&language);
    QCOMPARE(choice.selected(), QStringLiteral("ru"));
    QCOMPARE(choice.accessibleName(), kelmarStringsFor(QStringLiteral("ru")).language());

    QSignalSpy changed(&choice, &KelmarLanguageChoice::changed);
    choice.choose(QStringLiteral("kk"));
    QCOMPARE(language.code(), QStringLiteral("kk"));
    QCOMPARE(choice.selected(), QStringLiteral("kk"));
    QCOMPARE(choice.accessibleName(), kelmarStringsFor(QStringLiteral("kk")).language());
    // At least one signal is asked for here, as a choice made on the switch itself may be
    // announced more than once. The change made elsewhere, further down, must give exactly one.
    QVERIFY(changed.count() >= 1);
    QCOMPARE(stored.value(QStringLiteral("kelmar.lang")), std::optional<QString>(QStringLiteral("kk")));

    // A change made elsewhere moves the selection too.
    changed.clear();
    language.choose(QStringLiteral("ru"));
    QCOMPARE(choice.selected(), QStringLiteral("ru"));
    QCOMPARE(changed.count(), 1);

    // Codes that are not a segment's change nothing.
    stored.clear();
    choice.choose(QStringLiteral("en"));
    choice.choose(QString());
    // Besides the code staying "ru", the cleared map must stay empty, so a refused code is not
    // even written to the store.
    QCOMPARE(language.code(), QStringLiteral("ru"));
    QVERIFY(stored.isEmpty());
}

// Without a language the switch shows "ru" and a choice has no effect. The second half starts from
// "kk", so that the fall back to "ru" can be told from a selection that simply stayed.
void TestBindParts::languageSwitchWithoutLanguage()
{
    KelmarLanguageChoice choice;
    QCOMPARE(choice.selected(), QStringLiteral("ru"));
    choice.choose(QStringLiteral("kk"));
    QCOMPARE(choice.selected(), QStringLiteral("ru"));

    // A language that goes away leaves the switch as without one.
    auto language = std::make_unique<KelmarLanguage>(QStringLiteral("kk"));
    choice.setLanguage(language.get());
    QCOMPARE(choice.selected(), QStringLiteral("kk"));
    // The switch does not own the language. It has to notice the deletion, or the next call would
    // read a dead object.
    language.reset();
    QCOMPARE(choice.selected(), QStringLiteral("ru"));
    // Nothing is compared after this call: it only has to come back without touching the deleted
    // language.
    choice.choose(QStringLiteral("kk"));
}

void TestBindParts::aboutRows_data()
{
    QTest::addColumn<QVariantList>("rows");
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("build");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("shown");

    // Four facts cover the cases of a value: with spaces around it, only spaces, absent, and
    // plain. The first is trimmed and kept, the second and third are left out, the fourth is kept
    // as it is, so two rows remain.
    const QVariantList facts{fact(QStringLiteral("Сеть"), QStringLiteral("  Дастархан ")),
                             fact(QStringLiteral("Филиал"), QStringLiteral("   ")),
                             fact(QStringLiteral("Экран"), QVariant()),
                             fact(QStringLiteral("Станция"), QStringLiteral("Горячий цех"))};
    const QStringList kept{QStringLiteral("Сеть=Дастархан"), QStringLiteral("Станция=Горячий цех")};

    QTest::newRow("blank and absent values left out, no version") << facts << QString() << 17
                                                                   << QStringLiteral("ru") << kept;
    // The list is copied first because << appends to the list it is called on, and the other rows
    // still need the shared one unchanged.
    QTest::newRow("version with its build") << facts << QStringLiteral("0.1.0") << 17 << QStringLiteral("ru")
                                            << (QStringList(kept) << QStringLiteral("Версия=0.1.0, сборка 17"));
    // Only the version row follows the language; the labels of the given facts stay as they were
    // passed in. The build number also moves: "сборка 17" but "17 құрастыру".
    QTest::newRow("Kazakh version with its build")
        << facts << QStringLiteral("0.1.0") << 17 << QStringLiteral("kk")
        << (QStringList(kept) << QStringLiteral("Нұсқа=0.1.0, 17 құрастыру"));
    // A build counts only above zero, so 0 here and -3 in the next row both leave the bare
    // version.
    QTest::newRow("build 0: the version alone") << facts << QStringLiteral("0.1.0") << 0 << QStringLiteral("ru")
                                                << (QStringList(kept) << QStringLiteral("Версия=0.1.0"));
    QTest::newRow("negative build: the version alone")
        << QVariantList() << QStringLiteral("2.0") << -3 << QStringLiteral("kk") << QStringList{QStringLiteral("Нұсқа=2.0")};
    // A version of spaces counts as none, and the build 17 is not shown by itself.
    QTest::newRow("blank version: no version row") << QVariantList() << QStringLiteral("  ") << 17
                                                    << QStringLiteral("ru") << QStringList();
    QTest::newRow("no rows at all") << QVariantList() << QString() << 0 << QStringLiteral("ru") << QStringList();
}

// The rows are read once, after all four settings, so the result must not depend on one of them
// having been made before another.
void TestBindParts::aboutRows()
{
    QFETCH(QVariantList, rows);
    QFETCH(QString, version);
    QFETCH(int, build);
    QFETCH(QString, language);
    QFETCH(QStringList, shown);
    KelmarAboutCard card;
    card.setRows(rows);
    card.setVersion(version);
    card.setBuild(build);
    card.setLanguage(language);
    QCOMPARE(rowTexts(card.shownRows()), shown);
}

// Each setting with a new value gives exactly one signal: three for rows, version and build, and a
// fourth for the language. The rows are built from the current settings, so the same card shows
// the Kazakh version text afterwards.
void TestBindParts::aboutCardFollowsItsSettings()
{
    KelmarAboutCard card;
    QSignalSpy changed(&card, &KelmarAboutCard::changed);
    card.setRows({fact(QStringLiteral("Сеть"), QStringLiteral("Дастархан"))});
    card.setVersion(QStringLiteral("0.1.0"));
    card.setBuild(17);
    QCOMPARE(changed.count(), 3);
    QCOMPARE(rowTexts(card.shownRows()),
             (QStringList{QStringLiteral("Сеть=Дастархан"), QStringLiteral("Версия=0.1.0, сборка 17")}));
    card.setLanguage(QStringLiteral("kk"));
    QCOMPARE(changed.count(), 4);
    QCOMPARE(rowTexts(card.shownRows()).last(), QStringLiteral("Нұсқа=0.1.0, 17 құрастыру"));
}

// The texts are compared letter for letter. The long ones are split into adjacent literals that
// the compiler joins, so the space at the end of a piece is part of the text.
void TestBindParts::accountDeletionTexts_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("close");
    QTest::newRow("ru") << QStringLiteral("ru") << QStringLiteral("Удалить аккаунт")
                        << QStringLiteral("На этом экране нет личного аккаунта: он работает от имени филиала. Свой аккаунт "
                                          "сотрудника можно удалить в приложении Vemba Сотрудник, Vemba Курьер или Vemba "
                                          "Business: пункт «Удалить аккаунт». Или скажите администратору своего ресторана.")
                        << QStringLiteral("Закрыть");
    QTest::newRow("kk") << QStringLiteral("kk") << QStringLiteral("Аккаунтты жою")
                        << QStringLiteral("Бұл экранда жеке аккаунт жоқ: ол филиал атынан жұмыс істейді. Қызметкер аккаунтын "
                                          "Vemba Қызметкер, Vemba Курьер немесе Vemba Business қосымшасында жоюға болады: "
                                          "«Аккаунтты жою» тармағы. Немесе мейрамханаңыздың әкімшісіне айтыңыз.")
                        << QStringLiteral("Жабу");
}

void TestBindParts::accountDeletionTexts()
{
    QFETCH(QString, language);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(QString, close);
    const KelmarStrings &texts = kelmarStringsFor(language);
    QCOMPARE(texts.deleteAccount(), title);
    QCOMPARE(texts.deleteAccountDevice(), text);
    QCOMPARE(texts.close(), close);
}

void TestBindParts::logoSource_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("type");  // empty: no image
    // Kept in a variable because a later row needs the first half of the very same bytes.
    const QByteArray png = encoded("PNG");
    QTest::newRow("png") << png << QStringLiteral("image/png");
    QTest::newRow("jpeg") << encoded("JPEG") << QStringLiteral("image/jpeg");
    QTest::newRow("none") << QByteArray() << QString();
    QTest::newRow("not an image") << QByteArray("<html>Not found</html>") << QString();
    // Half of the file still begins with the PNG signature, so looking at the first bytes alone
    // would accept it. The row expects no source, which takes real decoding of the image.
    QTest::newRow("cut short") << png.left(png.size() / 2) << QString();
}

void TestBindParts::logoSource()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, type);
    const std::optional<QUrl> source = networkLogoSource(bytes);
    // A source must exist exactly when the row names a type. Rows without one end just below, as
    // there is no address to look into.
    QCOMPARE(source.has_value(), !type.isEmpty());
    if (!source)
        return;
    const QString text = source->toString();
    const QString prefix = QStringLiteral("data:") + type + QStringLiteral(";base64,");
    // Only the first 40 characters go into the failure message, as the address carries the whole
    // image.
    QVERIFY2(text.startsWith(prefix), qPrintable(text.left(40)));
    // The decoded part must equal the input byte for byte, so the image is passed on as it came
    // and not encoded again.
    QCOMPARE(QByteArray::fromBase64(text.mid(prefix.size()).toLatin1()), bytes);
}

// Shows how the logo and the letter stand in for each other: " пицца" is trimmed and its first
// letter raised to "П", while hasImage tells whether there is a picture to show instead.
void TestBindParts::logoAndMark()
{
    KelmarNetworkLogo logo;
    QSignalSpy changed(&logo, &KelmarNetworkLogo::changed);
    logo.setName(QStringLiteral(" пицца"));
    QCOMPARE(logo.initial(), QStringLiteral("П"));
    QVERIFY(!logo.hasImage());
    logo.setBytes(encoded("PNG"));
    QVERIFY(logo.hasImage());
    // One signal for the name and one for the bytes.
    QCOMPARE(changed.count(), 2);
    // Bytes that stop being an image fall back to the name.
    logo.setBytes("garbage");
    QVERIFY(!logo.hasImage());
    // The old picture must be gone as well, or the previous logo would stay under the new bytes.
    QVERIFY(logo.source().isEmpty());
    logo.setName(QStringLiteral("  "));
    // A name of spaces has no letter to offer, so the mark falls back to "K".
    QCOMPARE(logo.initial(), QStringLiteral("K"));
}

// An application without a GUI is enough: these classes are used without a window, and QImage can
// encode and decode without one.
QTEST_GUILESS_MAIN(TestBindParts)
#include "tst_bind_parts.moc"
