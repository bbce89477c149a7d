#pragma once
// A pattern generator's state that nothing in the program uses yet; its one global is kept so
// the program's objects stay as they are.
class SGeneratePattern {
public:
    SGeneratePattern() = default;
    virtual ~SGeneratePattern() = default;

    int m_value = 0;
};

extern SGeneratePattern g_GeneratePattern;
