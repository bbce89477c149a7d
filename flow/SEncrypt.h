#pragma once
// The scrambling that the CORVANE controller expects of the sentences it receives and applies
// to the lines it answers with: a random start index in the first character, then every
// character up to the line end XOR-ed with a key table shared with the controller. Used only by
// the flow controller.
#include <cstdint>
#include <string>

class SEncrypt {
public:
    static constexpr int kKeyLength = 256;

    // Scrambles a complete sentence (leading blank, text, checksum, CR LF) in place; the CR LF
    // stay as they are. The start index comes from the program's random numbers (0 to 32767).
    static void Scramble(std::string& sentence);
    // The same with a given random number, for callers that must know it.
    static void Scramble(std::string& sentence, int random);
    // Unscrambles count received characters in place, from the second to the third-last; the
    // first carries the start index and the last two are the line end.
    static void Unscramble(char* chars, int count);

    // A random number 0 to 32767 for the start index.
    static int NextRandom();
    // Test seam: the source of NextRandom; nullptr restores the generator.
    using RandomSource = int (*)();
    static void SetRandomSource(RandomSource source);
};
