#pragma once

#include <QString>

// A bounce's status as it travels from the classifiers to the list: kind word, TAB, reason.
// The kind is the current-language word for "Hard" or "Soft" (or empty), never a code.
namespace BounceStatus {

QString make(const QString &kind, const QString &reason);
// The text before the first TAB; empty when the status holds no TAB.
QString kind(const QString &status);
// The text after the first TAB up to a second one; the whole status when it holds no TAB.
QString reason(const QString &status);

// Only the current Soft word counts as soft; every other kind, an empty one included, is hard.
bool isSoftKind(const QString &kind);
// The daily log's flag: true only for the current Hard word.
bool isHardWord(const QString &kind);

} // namespace BounceStatus
