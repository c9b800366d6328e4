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
