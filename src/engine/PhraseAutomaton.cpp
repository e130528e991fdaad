/*
 * Builds an Aho-Corasick automaton from a list of phrases and runs texts through it, one table
 * step per character. The constructor enters the phrases as a trie, then walks it breadth-first to
 * fill the missing transitions and link nodes to shorter matches. After that scan only reads the
 * tables. Both fold characters alike, which makes the match ignore case.
 */
#include "PhraseAutomaton.h"

#include <array>
#include <deque>

namespace {

// Folds a character into the automaton's alphabet; characters outside ASCII after folding (which no
// phrase holds) become symbol 0.
int foldedSymbol(QChar c)
{
    char16_t u = c.unicode();
    if (u >= 'A' && u <= 'Z')
        return u + 32;
    if (u < 128)
        return u;
    // A few characters outside ASCII fold into it: the Kelvin sign U+212A becomes k and so matches
    // a phrase's k.
    u = c.toCaseFolded().unicode();
    return u < 128 ? u : 0;
}

// The symbols of the characters that mail text read byte for byte is made of.
using SymbolTable = std::array<quint8, 256>;
const SymbolTable &latin1Symbols()
{
    static const SymbolTable table = [] {
        SymbolTable out{};
        for (int u = 0; u < 256; ++u)
            out[u] = quint8(foldedSymbol(QChar(u)));
        return out;
    }();
    return table;
}

inline int symbolOf(const SymbolTable &latin1, QChar c)
{
    return c.unicode() < 256 ? latin1[c.unicode()] : foldedSymbol(c);
}

} // namespace

int PhraseAutomaton::addNode()
{
    m_next.resize(m_next.size() + kAlphabet, -1);
    m_fail.push_back(0);
    m_outputLink.push_back(-1);
    m_outputs.emplace_back();
    return int(m_fail.size()) - 1;
}

PhraseAutomaton::PhraseAutomaton(const QStringList &phrases)
{
    addNode();
    for (qsizetype p = 0; p < phrases.size(); ++p) {
        const QString &phrase = phrases.at(p);
        m_lengths.append(phrase.size());
        int node = 0;
        for (QChar c : phrase) {
            const int s = foldedSymbol(c);
            if (m_next[node * kAlphabet + s] < 0) {
                // addNode may move the storage of m_next, so the cell is indexed again afterwards,
                // not held by reference.
                const int created = addNode();
                m_next[node * kAlphabet + s] = created;
            }
            node = m_next[node * kAlphabet + s];
        }
        // An empty phrase would end at the root; left out, it keeps the result -1.
        if (!phrase.isEmpty())
            m_outputs[node].push_back(int(p));
    }

    // Breadth-first: complete the transition table and the failure and output links.
    std::deque<int> queue;
    for (int s = 0; s < kAlphabet; ++s) {
        int &target = m_next[s];
        if (target < 0) {
            target = 0;
        } else {
            m_fail[target] = 0;
            queue.push_back(target);
        }
    }
    while (!queue.empty()) {
        const int node = queue.front();
        queue.pop_front();
        const int fail = m_fail[node];
        // fail is nearer the root, so its own link is already set. With "he" and "she", the end of
        // "she" links to the end of "he".
        m_outputLink[node] = m_outputs[fail].empty() ? m_outputLink[fail] : fail;
        for (int s = 0; s < kAlphabet; ++s) {
            int &target = m_next[node * kAlphabet + s];
            if (target < 0) {
                // The row of fail is complete by now, so this copied step spares the scan from
                // following failure links.
                target = m_next[fail * kAlphabet + s];
            } else {
                m_fail[target] = m_next[fail * kAlphabet + s];
                queue.push_back(target);
            }
        }
    }
    m_firstHit.resize(m_fail.size());
    for (size_t node = 0; node < m_firstHit.size(); ++node)
        m_firstHit[node] = m_outputs[node].empty() ? m_outputLink[node] : int(node);
}

void PhraseAutomaton::scan(QStringView text, QList<qsizetype> &firstEnd) const
{
    firstEnd.fill(-1, m_lengths.size());
    qsizetype remaining = 0;
    // Counts the phrases still to be found, duplicates included, so the scan can stop early.
    for (const auto &outs : m_outputs)
        remaining += qsizetype(outs.size());
    int node = 0;
    const qsizetype n = text.size();
    const QChar *const chars = text.data();
    const int *const next = m_next.data();
    const int *const firstHit = m_firstHit.data();
    const SymbolTable &latin1 = latin1Symbols();
    for (qsizetype i = 0; i < n && remaining > 0; ++i) {
        node = next[node * kAlphabet + symbolOf(latin1, chars[i])];
        if (firstHit[node] < 0)
            continue;
        for (int hit = firstHit[node]; hit >= 0; hit = m_outputLink[hit]) {
            for (int p : m_outputs[hit]) {
                // In "ushers" both "she" and "he" end at index 3 and get 4; later occurrences
                // change nothing.
                if (firstEnd[p] < 0) {
                    firstEnd[p] = i + 1;
                    --remaining;
                }
            }
        }
    }
}
