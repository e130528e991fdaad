/*
 * Looks up interface texts by key in one process-wide table, built from the compiled-in entries on
 * first use. A lookup tries the asked or current language first and then the English text, so a
 * translation may cover only some of the keys. fill and fillAll put values into texts and touch
 * none of that shared state. The table takes no lock, so translations and the current language
 * must be set before other threads read.
 */
#include "TextCatalog.h"

#include "CatalogData.h"

namespace {

struct Catalog {
    QHash<QString, QString> english;
    QStringList order;
    QHash<QString, QHash<QString, QString>> translations;
    QString current;

    Catalog()
    {
        english.reserve(CatalogData::kEntryCount);
        for (int i = 0; i < CatalogData::kEntryCount; ++i) {
            const QString key = QString::fromLatin1(CatalogData::kEntries[i].key);
            english.insert(key, QString::fromUtf16(CatalogData::kEntries[i].english));
            order.append(key);
        }
    }
};

Catalog &catalog()
{
    static Catalog c;
    return c;
}

} // namespace

namespace TextCatalog {

QString text(const QString &key, const QString &language)
{
    Catalog &c = catalog();
    const QString &lang = language.isEmpty() ? c.current : language;
    if (!lang.isEmpty()) {
        auto t = c.translations.constFind(lang);
        if (t != c.translations.cend()) {
            auto it = t->constFind(key);
            if (it != t->cend())
                return *it;
        }
    }
    // An unknown key gives a null QString, not an error; contains() tells the two apart.
    return c.english.value(key);
}

QString text(const char *key, const QString &language)
{
    return text(QString::fromLatin1(key), language);
}

bool contains(const QString &key)
{
    return catalog().english.contains(key);
}

QStringList keys()
{
    return catalog().order;
}

int moduleCount(const QString &module)
{
    // The dot keeps module "Foo" from counting the keys of "FooBar".
    const QString prefix = module + QLatin1Char('.');
    int n = 0;
    for (const QString &k : catalog().order)
        if (k.startsWith(prefix))
            ++n;
    return n;
}

void installTranslation(const QString &language, const QHash<QString, QString> &texts)
{
    // Replaces the whole earlier table of that language; the two are not merged.
    catalog().translations.insert(language, texts);
}

void setCurrentLanguage(const QString &language)
{
    catalog().current = language;
}

QString currentLanguage()
{
    return catalog().current;
}

QString fill(const QString &templ, const QString &value1, const QString &value2)
{
    // Both places are found before any value goes in. With "%2: %1", "a" and "b", p2 is 0 and p1
    // is 4, so the result is "b: a".
    const qsizetype p1 = templ.indexOf(QLatin1String("%1"));
    const qsizetype p2 = templ.indexOf(QLatin1String("%2"));
    QString out;
    out.reserve(templ.size() + value1.size() + value2.size());
    qsizetype pos = 0;
    auto put = [&](qsizetype at, const QString &value) {
        out += QStringView(templ).mid(pos, at - pos);
        out += value;
        pos = at + 2;
    };
    if (p1 >= 0 && (p2 < 0 || p1 < p2)) {
        put(p1, value1);
        if (p2 >= 0)
            put(p2, value2);
    } else if (p2 >= 0) {
        put(p2, value2);
        if (p1 >= 0)
            put(p1, value1);
    }
    out += QStringView(templ).mid(pos);
    return out;
}

QString fillAll(const QString &templ, const QStringList &values)
{
    QString out;
    out.reserve(templ.size());
    for (qsizetype i = 0; i < templ.size(); ++i) {
        const QChar c = templ.at(i);
        // One digit is read, so "%12" is value 1 followed by "2"; "%0" is copied as it stands.
        const int n = c == QLatin1Char('%') && i + 1 < templ.size() ? templ.at(i + 1).digitValue() : -1;
        if (n >= 1 && n <= values.size()) {
            out += values.at(n - 1);
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace TextCatalog
