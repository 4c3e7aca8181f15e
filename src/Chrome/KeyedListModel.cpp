/*
 * Computes the index lists behind the model's row signals: which kept rows can stay where they are
 * while the rest move, and how ascending positions fold into ranges.
 */
#include "KeyedListModel.h"

#include <algorithm>

QList<qsizetype> KeyedListModel::longestIncreasing(const QList<qsizetype> &sequence)
{
    QList<qsizetype> tails; // position of the last element of the best run of each length
    QList<qsizetype> previous(sequence.size(), -1);
    for (qsizetype k = 0; k < sequence.size(); ++k) {
        const auto at = std::lower_bound(
            tails.begin(), tails.end(), sequence.at(k),
            [&](qsizetype position, qsizetype value) { return sequence.at(position) < value; });
        // For 2, 0, 1 the tails become position 0, then 1, then 1 and 2, with previous[2] = 1, so
        // the walk back yields positions 1 and 2.
        if (at != tails.begin())
            previous[k] = *(at - 1);
        if (at == tails.end())
            tails.append(k);
        else
            *at = k;
    }
    QList<qsizetype> positions(tails.size());
    for (qsizetype k = tails.isEmpty() ? -1 : tails.last(), n = tails.size() - 1; k >= 0;
         k = previous[k], --n)
        positions[n] = k;
    return positions;
}

KeyedListModel::Runs KeyedListModel::runsOf(const QList<qsizetype> &ascending)
{
    Runs runs;
    for (qsizetype value : ascending) {
        if (!runs.isEmpty() && runs.last().second + 1 == value)
            runs.last().second = value;
        else
            runs.append({value, value});
    }
    return runs;
}
