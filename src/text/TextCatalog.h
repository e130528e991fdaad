#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// The catalogue of interface texts. A constant is asked by its key "Module.kName" and a language
// (empty: the current one) and gives the translation when one is installed, else its English text.
// Callers normally use the named accessors of CatalogKeys.h (Multilingua::kBounce_Hard() ...).
namespace TextCatalog {

QString text(const char *key, const QString &language = QString());
QString text(const QString &key, const QString &language = QString());

// True when the catalogue has a constant of that key.
bool contains(const QString &key);
// Every key, in catalogue order.
QStringList keys();
// Number of constants of one module ("Multilingua").
int moduleCount(const QString &module);

// Translations are installed once, before any text is asked; the current language does not change
// during a run. Tests use these to check the lookup.
void installTranslation(const QString &language, const QHash<QString, QString> &texts);
void setCurrentLanguage(const QString &language);
QString currentLanguage();

// Replaces the first "%1" and the first "%2" of the template in one pass, so that a value holding
// "%2" is never filled itself.
QString fill(const QString &templ, const QString &value1, const QString &value2 = QString());
// Replaces every "%1" to "%9" of the template by the value of its number, in one pass; a number
// without a value stays as it is.
QString fillAll(const QString &templ, const QStringList &values);

} // namespace TextCatalog
