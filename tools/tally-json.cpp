// tally-json: reads a JSON document with the analytics reader and prints it
// back with the analytics writer, so that what the client would make of a
// server answer or an upload can be checked by hand.
//
//   tally-json [--fragment] [--pretty] [--sort-keys] [--max-depth N] [FILE|-]
//
// Exit status: 0 when the text was read and written, 1 when it was not (the
// error trace goes to standard error, innermost error first, one per line as
// "code: message"), 2 for a bad command line.

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "analytics/TallyJsonParser.h"
#include "analytics/TallyJsonWriter.h"

namespace {

using tolvane::analytics::TallyJsonError;
using tolvane::analytics::TallyJsonParser;
using tolvane::analytics::TallyJsonWriter;

constexpr const char* usage = "usage: tally-json [--fragment] [--pretty] [--sort-keys] [--max-depth N] [FILE|-]\n";

struct Options {
    bool fragment = false;
    bool pretty = false;
    bool sortKeys = false;
    std::optional<std::size_t> maxDepth;
    std::string path = "-";
};

std::optional<Options> parseArguments(int argc, char** argv) {
    Options options;
    bool havePath = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--fragment") {
            options.fragment = true;
        } else if (argument == "--pretty") {
            options.pretty = true;
        } else if (argument == "--sort-keys") {
            options.sortKeys = true;
        } else if (argument == "--max-depth") {
            if (++i == argc) return std::nullopt;
            const std::string_view number = argv[i];
            std::size_t depth = 0;
            const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), depth);
            if (number.empty() || ec != std::errc() || end != number.data() + number.size()) return std::nullopt;
            options.maxDepth = depth;
        } else if (argument.size() > 1 && argument.front() == '-') {
            return std::nullopt;
        } else {
            if (havePath) return std::nullopt;
            options.path = std::string(argument);
            havePath = true;
        }
    }
    return options;
}

std::optional<std::string> readInput(const std::string& path) {
    if (path == "-") {
        return std::string(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::ostringstream contents;
    contents << file.rdbuf();
    if (file.bad()) return std::nullopt;
    return std::move(contents).str();
}

void printTrace(const std::vector<TallyJsonError>& trace) {
    for (const TallyJsonError& error : trace) std::cerr << error.code << ": " << error.message << '\n';
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<Options> options = parseArguments(argc, argv);
    if (!options) {
        std::cerr << usage;
        return 2;
    }

    const std::optional<std::string> text = readInput(options->path);
    if (!text) {
        std::cerr << "tally-json: cannot read " << options->path << ": " << std::strerror(errno) << '\n';
        return 1;
    }

    TallyJsonParser parser;
    TallyJsonWriter writer;
    if (options->maxDepth) {
        parser.setMaxDepth(*options->maxDepth);
        writer.setMaxDepth(*options->maxDepth);
    }
    writer.setHumanReadable(options->pretty);
    writer.setSortKeys(options->sortKeys);

    std::optional<tolvane::platform::Value> value =
        options->fragment ? parser.fragmentWithString(*text) : parser.objectWithString(*text);
    if (!value) {
        printTrace(parser.errorTrace());
        return 1;
    }

    const std::optional<std::string> json = writer.stringWithFragment(*value);
    // With --max-depth 0 the document may be nested deeper than a plain
    // destructor can unwind.
    value = {};
    if (!json) {
        printTrace(writer.errorTrace());
        return 1;
    }
    std::cout << *json << '\n';
    std::cout.flush();
    return std::cout ? 0 : 1;
}
