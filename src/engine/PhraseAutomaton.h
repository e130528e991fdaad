#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

// Finds many ASCII phrases in one pass over a text, ignoring case (an Aho-Corasick automaton over
// case-folded characters). For each phrase it reports where its first occurrence ends, so callers can
// apply their own precedence and ask whether a phrase occurs before a given position.
class PhraseAutomaton {
public:
    explicit PhraseAutomaton(const QStringList &phrases);

    qsizetype phraseCount() const { return m_lengths.size(); }
    qsizetype phraseLength(qsizetype phrase) const { return m_lengths.at(phrase); }

    // firstEnd[p] becomes the index just past the first occurrence of phrase p in text, or -1.
    void scan(QStringView text, QList<qsizetype> &firstEnd) const;

private:
    static constexpr int kAlphabet = 128;
    int addNode();

    std::vector<int> m_next;                 // node * kAlphabet + symbol -> node (complete after build)
    std::vector<int> m_fail;
    std::vector<int> m_outputLink;           // nearest node on the failure chain that ends a phrase
    std::vector<std::vector<int>> m_outputs; // phrases ending exactly at a node
    std::vector<int> m_firstHit;             // the node itself when a phrase ends there, else its output link
    QList<qsizetype> m_lengths;
};
