#pragma once
// What a device throws when its port settings are changed while the port is open, or when its
// settings record holds no usable value. Callers of the setters catch it and show or ignore
// its text.
#include <exception>
#include <string>

class CDeviceException : public std::exception {
public:
    explicit CDeviceException(std::string text) : m_text(std::move(text)) {}

    const std::string& Text() const { return m_text; }
    const char* what() const noexcept override { return m_text.c_str(); }

private:
    std::string m_text;
};
