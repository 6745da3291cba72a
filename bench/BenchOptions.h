#ifndef KYRX_BENCH_BENCHOPTIONS_H
#define KYRX_BENCH_BENCHOPTIONS_H

// The command line of a benchmark: each option a word with a value
// ("--runs 3") or a flag alone ("--pictures"), each with a line saying
// what it sets. An option the benchmark does not take, or one left without
// its value, ends it at once with status 2 and a message naming it and
// listing those it takes; --help prints that list and ends it with 0.
// The list names --small too, which bench::smallSize takes out first.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace bench {

/// The numbers of a list such as "512,2048,4096".
template <class Number>
std::vector<Number> numbers(const std::string& list)
{
    std::vector<Number> out;
    std::istringstream in(list);
    for (std::string item; std::getline(in, item, ',');) out.push_back(static_cast<Number>(std::atol(item.c_str())));
    return out;
}

class Options {
public:
    /// An option followed by its value; `value` names it in the list
    /// ("n", "path", "name,..."), `take` is handed it.
    Options& value(std::string name, std::string value, std::string description,
                   std::function<void(const char*)> take)
    {
        options_.push_back({std::move(name), std::move(value), std::move(description), std::move(take), {}});
        return *this;
    }

    /// An option standing alone.
    Options& flag(std::string name, std::string description, std::function<void()> set)
    {
        options_.push_back({std::move(name), "", std::move(description), {}, std::move(set)});
        return *this;
    }

    /// Lines set before the options in the list (the forms of a command
    /// line that has words of its own besides its options).
    Options& usage(std::string lines)
    {
        usage_ = std::move(lines);
        return *this;
    }

    /// What --small does, where it is not the usual.
    Options& small(std::string description)
    {
        small_ = std::move(description);
        return *this;
    }

    /// The words that are no options ("--" does not start them), in their
    /// order; without this a benchmark refuses them as it refuses an
    /// option it does not know.
    Options& words(std::vector<std::string>& into)
    {
        words_ = &into;
        return *this;
    }

    /// Takes the arguments (argv[1] on), handing each option its value;
    /// ends the benchmark where one is unknown, wants its value or is
    /// --help.
    void take(int argc, char** argv) const
    {
        std::string self = argc > 0 ? argv[0] : "benchmark";
        self = self.substr(self.rfind('/') + 1);
        for (int i = 1; i < argc; ++i) {
            const std::string word = argv[i];
            if (word == "--help") {
                std::fputs(list(self).c_str(), stdout);
                std::exit(0);
            }
            if (word.rfind("--", 0) != 0 && words_) {
                words_->push_back(word);
                continue;
            }
            const Option* option = nullptr;
            for (const Option& o : options_)
                if (o.name == word) option = &o;
            if (!option)
                refuse(self, (word.rfind("--", 0) == 0 ? "unknown option " : "unknown argument ") + word);
            if (option->set) {
                option->set();
                continue;
            }
            // A value that starts as an option does is the next option.
            if (i + 1 == argc || std::string(argv[i + 1]).rfind("--", 0) == 0)
                refuse(self, word + " wants a value (" + option->valueName + ")");
            option->take(argv[++i]);
        }
    }

private:
    struct Option {
        std::string name, valueName, description;
        std::function<void(const char*)> take;
        std::function<void()> set;
    };

    std::string list(const std::string& self) const
    {
        std::vector<std::pair<std::string, std::string>> rows;
        for (const Option& o : options_)
            rows.emplace_back(o.name + (o.valueName.empty() ? "" : " " + o.valueName), o.description);
        rows.emplace_back("--small", small_);
        rows.emplace_back("--help", "this list");
        std::size_t width = 0;
        for (const auto& row : rows) width = std::max(width, row.first.size());
        std::string text = usage_.empty() ? "" : usage_ + "\n";
        text += self + " takes:\n";
        for (const auto& row : rows)
            text += "  " + row.first + std::string(width - row.first.size() + 2, ' ') + row.second + "\n";
        return text;
    }

    [[noreturn]] void refuse(const std::string& self, const std::string& what) const
    {
        std::fflush(stdout);
        std::fprintf(stderr, "%s: %s\n%s", self.c_str(), what.c_str(), list(self).c_str());
        std::exit(2);
    }

    std::vector<Option> options_;
    std::string usage_, small_ = "so little work that it ends in seconds; its figures mean nothing";
    std::vector<std::string>* words_ = nullptr;
};

} // namespace bench

#endif
