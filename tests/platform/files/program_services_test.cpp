#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/files/process_start.h"
#include "platform/settings/registry.h"
#include "support/busy_machine.h"
#include "support/settings_sandbox.h"

using namespace platform;

TEST(StartProgram, ArgumentsArriveUntouched) {
    SettingsSandbox scratch; // a private temporary folder
    const auto out = scratch.folder() / "args.txt";
    const auto marker = scratch.folder() / "pwned";
    const std::vector<std::string> args = {
        "a path with spaces/x.gif", "$(touch " + marker.string() + ")", "c;d|e", "\"quoted\""};
    // The shell here is the started program itself, given a fixed script: it writes each
    // argument on its own line, so the test sees exactly what arrived.
    std::vector<std::string> argv = {
        "-c", "printf '%s\\n' \"$@\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0\"", out.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    ASSERT_TRUE(StartProgram("/bin/sh", argv));

    // The program runs on its own: its file is waited for, however long a busy machine takes.
    const auto give_up = std::chrono::steady_clock::now() +
                         std::chrono::milliseconds(test_support::kBusyMachineWaitMs);
    while (!std::filesystem::exists(out) && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(out);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    EXPECT_EQ(lines, args);
    EXPECT_FALSE(std::filesystem::exists(marker));

    EXPECT_FALSE(StartProgram((scratch.folder() / "no-such-program").string()));
}
