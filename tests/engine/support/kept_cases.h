#pragma once

#include <vector>

namespace vantorel::test {

// A table of cases that hold whole images, built once and handed to the tests by address.
// GoogleTest copies a parameter several times while registering it, and every test runs in
// a process of its own: copied by value, a 16 MiB case costs each process about half a
// second under the sanitizers before any test runs.
template <typename Case, typename Make>
std::vector<const Case*> keptCases(Make make) {
    static const std::vector<Case> cases = make();
    std::vector<const Case*> kept;
    kept.reserve(cases.size());
    for (const Case& c : cases) kept.push_back(&c);
    return kept;
}

}  // namespace vantorel::test
