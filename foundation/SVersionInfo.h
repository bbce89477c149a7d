#pragma once
// The program's own version block, read once on first use: product name and version, file
// version, company, copyright and comments, with the two versions also as dotted numbers. The
// window title, the flight log and a setup page show them. A program without a block keeps
// everything empty and every getter tries again. User-interface thread.
#include <string>

#include "foundation/SVersionNumber.h"

class SVersionInfo {
public:
    // The block of the module at modulePath (Windows form); empty: the program itself.
    explicit SVersionInfo(std::string modulePath = {});
    virtual ~SVersionInfo() = default;

    std::string GetProductName();
    std::string GetProductVersionText();
    std::string GetFileVersionText();
    std::string GetCompanyName();
    std::string GetLegalCopyright();
    std::string GetComments();
    // See SVersionNumber::Format.
    std::string FormatProductVersion(int parts = 0);
    std::string FormatFileVersion(int parts = 0);

    // Up to four numbers, each where a digit starts, skipping whatever lies between them:
    // "3, 1, 0, 0" gives 3.1.0.0, "1.2b.3" gives 1.2.3.0, a text not starting with a digit
    // 0.0.0.0.
    static void ParseVersion(const std::string& text, SVersionNumber& number);

private:
    // Every getter reads the block first while it has not been read.
    void Load();
    const std::string& Loaded(const std::string& member);

    std::string m_modulePath;
    SVersionNumber m_productVersionNumber;
    SVersionNumber m_fileVersionNumber;
    std::string m_productName;
    std::string m_productVersion;
    std::string m_fileVersion;
    std::string m_companyName;
    std::string m_legalCopyright;
    std::string m_comments;
    bool m_loaded = false;
};
