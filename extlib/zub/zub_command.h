#pragma once
// Command texts: the table of effect words with the shape of their parameters, and the
// parser that turns a text into an effect and its numbers.

#include <cstddef>

namespace zub {

struct Command;
struct Job;

/// An effect: checks its parameters, then writes the job's destination. Returns a ZUB_ code.
using EffectFn = int (*)(const Command& command, const Job& job);

/// One effect word. The pattern lists the tokens after the word: "f" a float, "i" an int,
/// anything else a literal token ("[", "]", "(argb)").
struct CommandSpec {
    const char* word;
    const char* pattern;
    int sources;
    EffectFn run;
};

constexpr int kMaxFloats = 16;
constexpr int kMaxInts = 8;

/// A parsed command: the effect, its progress id and its numbers in text order.
struct Command {
    const CommandSpec* spec = nullptr;
    int id = 0;
    double f[kMaxFloats] = {};
    int i[kMaxInts] = {};
    int float_count = 0;
    int int_count = 0;
};

/// The table of every effect word, in progress-id order (the first has id 1).
const CommandSpec* command_table(std::size_t* count);

/// Parses a NUL-terminated text. ZUB_OK, or ZUB_ERROR_COMMAND for a null or too long text,
/// an unknown word, a token that does not match the word's pattern, a number that is not
/// finite or does not fit, or anything left over.
int parse_command(const char* text, Command& out);

} // namespace zub
