#pragma once

#include <QStringList>

// The 33 rules the program ships with: subject tests of typical non-delivery reports, as six-field rule
// lines without a result.
namespace BuiltInRules {

QStringList lines();

} // namespace BuiltInRules
