// The language choice: restoring it from the settings store, choosing, defaults and the values
// derived from the code.

#include "kit/i18n/kelmar_language.h"
#include "kit/i18n/kelmar_strings.h"
#include "app/i18n/strings.h"

#include <QSignalSpy>
#include <QTest>

#include <map>
#include <stdexcept>

namespace {

// A settings store kept in memory, which can be made to fail.
struct FakeStore {
    // A missing key stands for nothing stored, while an empty string counts as a stored value, so
    // the tests can tell the two apart.
    std::map<QString, QString> values;
    // Successful writes in call order. A write that fails throws before it is added here, so an
    // empty list alone does not prove that no write was tried.
    QList<QPair<QString, QString>> writes;
    bool failReads = false;
    bool failWrites = false;

    // The returned function keeps a pointer to this store, so the store has to outlive the
    // language built from it. `failReads` is read at call time, not when the function is made.
    KelmarLanguage::ReadFn reader()
    {
        return [this](const QString &key) -> std::optional<QString> {
            if (failReads)
                throw std::runtime_error("store down");
            const auto it = values.find(key);
            return it == values.end() ? std::nullopt : std::optional<QString>(it->second);
        };
    }

    KelmarLanguage::WriteFn writer()
    {
        return [this](const QString &key, const std::optional<QString> &value) {
            if (failWrites)
                throw std::runtime_error("store down");
            writes.append({key, value.value_or(QStringLiteral("<none>"))});
            if (value)
                values[key] = *value;
            else
                values.erase(key);
        };
    }
};

} // namespace

class TestKelmarLanguage : public QObject
{
    Q_OBJECT

private slots:
    // The rows rank the sources: a stored "ru" or "kk" wins, then the device's language if it is
    // "kk", and Russian covers the rest.
    void restore_data()
    {
        QTest::addColumn<QString>("stored"); // "<none>": absent
        QTest::addColumn<QString>("device");
        QTest::addColumn<bool>("failing");
        QTest::addColumn<QString>("expected");
        QTest::newRow("stored kk") << "kk" << "ru" << false << "kk";
        QTest::newRow("stored ru on a Kazakh device") << "ru" << "kk" << false << "ru";
        QTest::newRow("absent, Kazakh device") << "<none>" << "kk" << false << "kk";
        QTest::newRow("absent, Russian device") << "<none>" << "ru" << false << "ru";
        QTest::newRow("absent, English device") << "<none>" << "en" << false << "ru";
        // A stored code that is neither "ru" nor "kk" counts as absent, so the device decides;
        // "en" is not turned straight into Russian.
        QTest::newRow("other code, Kazakh device") << "en" << "kk" << false << "kk";
        QTest::newRow("empty text, Russian device") << "" << "ru" << false << "ru";
        // The device is English on purpose: if "KK" were accepted as Kazakh the result would be
        // "kk", and the expected "ru" shows that letter case matters.
        QTest::newRow("KK is not kk") << "KK" << "en" << false << "ru";
        // The store holds "ru", so getting "kk" proves that the failed read was caught and the
        // device's language used instead.
        QTest::newRow("failing store, Kazakh device") << "ru" << "kk" << true << "kk";
    }

    void restore()
    {
        QFETCH(QString, stored);
        QFETCH(QString, device);
        QFETCH(bool, failing);
        QFETCH(QString, expected);
        FakeStore store;
        if (stored != u"<none>")
            store.values[QStringLiteral("kelmar.lang")] = stored;
        // Has to be set before `restore`, whose read is the one under test.
        store.failReads = failing;
        const auto language =
            KelmarLanguage::restore(store.reader(), store.writer(), [device] { return device; });
        QCOMPARE(language->code(), expected);
        QVERIFY(store.writes.isEmpty()); // restoring writes nothing
    }

    void choose()
    {
        FakeStore store;
        const auto language = KelmarLanguage::restore(store.reader(), store.writer(),
                                                      [] { return QStringLiteral("ru"); });
        // Connected after restoring, so the count covers just the signals that come from `choose`.
        QSignalSpy changed(language.get(), &KelmarLanguage::changed);
        QString seenInListener;
        connect(language.get(), &KelmarLanguage::changed, this,
                [&] { seenInListener = language->code(); });

        // The listener above reads the code while the signal is being delivered, so `choose` must
        // set the new code before it emits; otherwise the listener would see "ru".
        language->choose(QStringLiteral("kk"));
        QCOMPARE(language->code(), QStringLiteral("kk"));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(seenInListener, QStringLiteral("kk"));
        // The order matters to the comparison: the code is written first and the pending mark
        // second, both during the one call.
        const QList<QPair<QString, QString>> expectedWrites = {
            {QStringLiteral("kelmar.lang"), QStringLiteral("kk")},
            {QStringLiteral("kelmar.lang.pending"), QStringLiteral("1")}};
        QCOMPARE(store.writes, expectedWrites);

        // A code other than ru and kk changes and stores nothing.
        for (const QString &bad : {QStringLiteral("en"), QStringLiteral("KK"), QStringLiteral("kk-KZ"),
                                   QString()}) {
            language->choose(bad);
            QCOMPARE(language->code(), QStringLiteral("kk"));
        }
        // Still one signal and two writes after the four refused codes, the null string among
        // them.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(store.writes.size(), 2);

        // What was chosen is restored next time.
        const auto again = KelmarLanguage::restore(store.reader(), store.writer(),
                                                   [] { return QStringLiteral("ru"); });
        // The device reports "ru" here, so "kk" can come from nowhere but the store that the first
        // object wrote to.
        QCOMPARE(again->code(), QStringLiteral("kk"));
    }

    void choiceHoldsWhenTheStoreFails()
    {
        FakeStore store;
        store.failWrites = true;
        // Built straight from a code and a writer, without reading the store, so the failing write
        // is the one thing that can go wrong.
        KelmarLanguage language(QStringLiteral("ru"), store.writer());
        QSignalSpy changed(&language, &KelmarLanguage::changed);
        // The writer throws inside this call. The exception must stay within `choose`, and the new
        // code and its signal must survive it, so the choice holds for the running program.
        language.choose(QStringLiteral("kk"));
        QCOMPARE(language.code(), QStringLiteral("kk"));
        QCOMPARE(changed.size(), 1);
    }

    void derivedValues_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("acceptLanguage");
        QTest::addColumn<QString>("localeLanguage");
        // The language's place on the switches and its name there.
        QTest::addColumn<int>("place");
        QTest::addColumn<QString>("name");
        QTest::newRow("ru") << "ru" << "ru" << "ru" << 0 << "Русский";
        // A Kazakh reader accepts Russian as second best, hence the lower weight of 0.5; the
        // Russian row names no second language.
        QTest::newRow("kk") << "kk" << "kk, ru;q=0.5" << "kk" << 1 << "Қазақша";
    }

    void derivedValues()
    {
        QFETCH(QString, code);
        QFETCH(QString, acceptLanguage);
        QFETCH(QString, localeLanguage);
        // Made without a writer: the derived values depend on the code alone.
        const KelmarLanguage language(code);
        QCOMPARE(language.acceptLanguage(), acceptLanguage);
        QCOMPARE(QLocale::languageToCode(language.locale().language()), localeLanguage);
        QCOMPARE(language.kelmarStrings().code(), code);
        QCOMPARE(language.kelmarStrings().code(), code);
        QFETCH(int, place);
        QFETCH(QString, name);
        QCOMPARE(KelmarLanguage::names().size(), 2);
        // The order of `names()` is part of the contract, Russian at 0 and Kazakh at 1, because
        // the place is used as an index.
        QCOMPARE(KelmarLanguage::names().at(place).code, code);
        QCOMPARE(KelmarLanguage::names().at(place).name, name);
    }

    void defaults_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected");
        QTest::newRow("kk") << "kk" << "kk";
        QTest::newRow("ru") << "ru" << "ru";
        QTest::newRow("en") << "en" << "ru";
        // A region is not cut off: "kk-KZ" is an unknown code and gives Russian, not Kazakh.
        QTest::newRow("kk-KZ") << "kk-KZ" << "ru";
        QTest::newRow("empty") << "" << "ru";
    }

    void defaults()
    {
        QFETCH(QString, code);
        QFETCH(QString, expected);
        QCOMPARE(KelmarLanguage::defaultFor(code), expected);
        // The constructor applies the same fallback as `defaultFor`, so an object cannot be made
        // with a code such as "en".
        QCOMPARE(KelmarLanguage(code).code(), expected);
    }

    // The first five rows are withdrawn language codes that some systems still report, mapped to
    // their present ones.
    void canonicalCodes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected");
        QTest::newRow("iw") << "iw" << "he";
        QTest::newRow("in") << "in" << "id";
        QTest::newRow("ji") << "ji" << "yi";
        QTest::newRow("jw") << "jw" << "jv";
        QTest::newRow("mo") << "mo" << "ro";
        // Letter case is folded here, unlike in `restore`, where a stored "KK" is refused.
        QTest::newRow("KK") << "KK" << "kk";
        QTest::newRow("ru") << "ru" << "ru";
    }

    void canonicalCodes()
    {
        QFETCH(QString, code);
        QFETCH(QString, expected);
        QCOMPARE(KelmarLanguage::canonicalLanguageCode(code), expected);
    }

    // The answer depends on the machine running the test, so just its form is checked: not empty,
    // lower case and without a region part.
    void deviceCodeIsALanguageCode()
    {
        const QString code = KelmarLanguage::deviceLanguageCode();
        QVERIFY(!code.isEmpty());
        QCOMPARE(code, code.toLower());
        QVERIFY(!code.contains(u'_') && !code.contains(u'-'));
    }
};

QTEST_GUILESS_MAIN(TestKelmarLanguage)
#include "tst_kelmar_language.moc"
