#pragma once
// Runs a benchmark's work and its anchor alternately, each going first every
// other round, so that a change in the machine's load falls on both.
#include <functional>
#include <vector>

template <typename Figure>
struct Alternated {
    std::vector<Figure> work, anchor;
};

template <typename Figure>
Alternated<Figure> AlternateRounds(int rounds, const std::function<Figure()>& work, const std::function<Figure()>& anchor)
{
    Alternated<Figure> p;
    for (int i = 0; i < rounds; ++i) {
        if (i % 2) {
            p.anchor.push_back(anchor());
            p.work.push_back(work());
        } else {
            p.work.push_back(work());
            p.anchor.push_back(anchor());
        }
    }
    return p;
}

// Any number of contenders, each going first in turn: round i starts with
// contender i (modulo their number) and runs the others in their order after
// it. The figures come back per contender, in round order.
template <typename Figure>
std::vector<std::vector<Figure>> RotateRounds(int rounds, const std::vector<std::function<Figure()>>& contenders)
{
    std::vector<std::vector<Figure>> figures(contenders.size());
    for (int i = 0; i < rounds; ++i)
        for (size_t j = 0; j < contenders.size(); ++j) {
            const size_t k = (static_cast<size_t>(i) + j) % contenders.size();
            figures[k].push_back(contenders[k]());
        }
    return figures;
}
