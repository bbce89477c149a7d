/*
 * Checks what the loaded cv_util1 shared object exports by reading its own ELF file from disk. The
 * file is found among the loaded objects, its dynamic symbol table is read, and each defined,
 * visible name is demangled into one sorted set. Tests then compare that set with required members
 * and classes, and reject anything outside the listed classes, runtime and linker names. Other
 * tests check that the program names the library in its needed entries, that a separate host finds
 * the library's dialogs after loading it, and that the file carries a product version.
 */
#include <gtest/gtest.h>

#include <cxxabi.h>
#include <elf.h>
#include <link.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "cv_util1/CKorMath.h"
#include "cv_util1/CLowPass.h"
#include "platform/kernel/VersionInfo.h"
#include "platform/kernel/WinPath.h"

namespace {

// The path of the loaded shared object whose file name is `name`, or "".
std::string LoadedObjectPath(const std::string& name)
{
    // Carries both the name sought and the result through the callback's void pointer, since the
    // callback is a plain function and captures nothing.
    struct Search {
        std::string name;
        std::string path;
    } search{name, ""};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            // dlpi_name can be null or empty, as for the main program, so those compare as "" and
            // never match a library name.
            const std::string path = info->dlpi_name ? info->dlpi_name : "";
            const size_t slash = path.rfind('/');
            if (path.substr(slash == std::string::npos ? 0 : slash + 1) == s->name) {
                s->path = path;
                // A nonzero return stops dl_iterate_phdr, so the first object with a matching file
                // name wins.
                return 1;
            }
            return 0;
        },
        &search);
    return search.path;
}

std::vector<char> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // If the file cannot be opened the stream yields nothing and the vector is empty, which the
    // size check in ForEachSection then reports.
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The sections of a 64-bit ELF file of the given type, each with its linked string section.
template <typename Visit>
void ForEachSection(const std::vector<char>& file, uint32_t type, Visit visit)
{
    // ASSERT in a void helper records the failure and returns from this helper only. The calling
    // test goes on, with an empty result that its own checks then catch.
    ASSERT_GE(file.size(), sizeof(Elf64_Ehdr));
    ASSERT_EQ(std::memcmp(file.data(), ELFMAG, SELFMAG), 0);
    ASSERT_EQ(file[EI_CLASS], ELFCLASS64);
    Elf64_Ehdr eh;
    // Copied out with memcpy because the bytes in the vector need not be aligned for the header
    // struct; the section and symbol reads below do the same.
    std::memcpy(&eh, file.data(), sizeof eh);
    // The whole section header table must lie inside the file before it is copied. Each chosen
    // section and its linked string section are bounds-checked the same way before the visitor
    // sees them.
    ASSERT_LE(eh.e_shoff + static_cast<uint64_t>(eh.e_shnum) * sizeof(Elf64_Shdr), file.size());
    std::vector<Elf64_Shdr> sections(eh.e_shnum);
    std::memcpy(sections.data(), file.data() + eh.e_shoff, eh.e_shnum * sizeof(Elf64_Shdr));
    for (const Elf64_Shdr& sh : sections) {
        if (sh.sh_type != type)
            continue;
        ASSERT_LT(sh.sh_link, sections.size());
        const Elf64_Shdr& strings = sections[sh.sh_link];
        ASSERT_LE(sh.sh_offset + sh.sh_size, file.size());
        ASSERT_LE(strings.sh_offset + strings.sh_size, file.size());
        visit(sh, strings);
    }
}

std::string Demangle(const char* name)
{
    int status = 0;
    // On success __cxa_demangle returns a malloc'd string and status 0. Names that are not
    // mangled, such as _init, fail and are kept as written. Freeing a null result does nothing.
    char* d = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string out = status == 0 && d ? d : name;
    std::free(d);
    return out;
}

// Demangled names of the symbols a shared object defines and exports.
std::set<std::string> ExportedSymbols(const std::string& path)
{
    std::set<std::string> names;
    const std::vector<char> file = ReadFile(path);
    ForEachSection(file, SHT_DYNSYM, [&](const Elf64_Shdr& sh, const Elf64_Shdr& strings) {
        // Steps through whole symbol entries only; a partial entry at the end of the section is
        // ignored.
        for (uint64_t off = 0; off + sizeof(Elf64_Sym) <= sh.sh_size; off += sizeof(Elf64_Sym)) {
            Elf64_Sym sym;
            std::memcpy(&sym, file.data() + sh.sh_offset + off, sizeof sym);
            const int binding = ELF64_ST_BIND(sym.st_info);
            // Skips undefined symbols, which are imports, local bindings, and any visibility but
            // default, so hidden helpers never reach the set. The null symbol at index 0 is
            // undefined and falls out here too. The name offset must lie inside the linked string
            // table.
            if (sym.st_shndx == SHN_UNDEF || (binding != STB_GLOBAL && binding != STB_WEAK) ||
                ELF64_ST_VISIBILITY(sym.st_other) != STV_DEFAULT || sym.st_name >= strings.sh_size)
                continue;
            names.insert(Demangle(file.data() + strings.sh_offset + sym.st_name));
        }
    });
    return names;
}

// The libraries an executable or shared object asks the loader for.
std::set<std::string> NeededLibraries(const std::string& path)
{
    std::set<std::string> needed;
    const std::vector<char> file = ReadFile(path);
    ForEachSection(file, SHT_DYNAMIC, [&](const Elf64_Shdr& sh, const Elf64_Shdr& strings) {
        for (uint64_t off = 0; off + sizeof(Elf64_Dyn) <= sh.sh_size; off += sizeof(Elf64_Dyn)) {
            Elf64_Dyn dyn;
            std::memcpy(&dyn, file.data() + sh.sh_offset + off, sizeof dyn);
            // A DT_NEEDED value is an offset into the linked dynamic string table, so it is
            // checked against that table's size before the name is read.
            if (dyn.d_tag == DT_NEEDED && dyn.d_un.d_val < strings.sh_size)
                needed.insert(file.data() + strings.sh_offset + dyn.d_un.d_val);
        }
    });
    return needed;
}

bool StartsWith(const std::string& s, const std::string& prefix)
{
    // compare limits the span to what s has, so a shorter s never matches: "CK" against "CKorMath"
    // compares unequal.
    return s.compare(0, prefix.size(), prefix) == 0;
}

class ExportSurface : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Touch the library so the test program cannot lose it.
        CKorMath math;
        // With -30 + 360 = 330, the check proves the math code runs before the file is inspected.
        CLowPass filter(0.25);
        ASSERT_EQ(math.dNormalizeDegrees(-30), 330);
        path = LoadedObjectPath("libcv_util1.so");
        ASSERT_FALSE(path.empty()) << "libcv_util1.so is not loaded as a shared object";
        // Every test on this fixture reads the same set, so an empty one stops here before the
        // tests compare against it.
        exported = ExportedSymbols(path);
        ASSERT_FALSE(exported.empty());
    }

    std::string path;
    std::set<std::string> exported;
};

TEST_F(ExportSurface, HoldsTheSevenMembersTheProgramBinds)
{
    const char* bound[] = {
        "CKorMath::CKorMath()",
        "CKorMath::~CKorMath()",
        "CKorMath::dLBCurve(double, double, double)",
        "CKorMath::dNormalizeDegrees(double)",
        "CKorMath::dRelativeBearing(double, double, double, double)",
        "CLowPass::CLowPass(double)",
        "CLowPass::~CLowPass()",
    };
    // Exact match against the demangled name, argument list included, so a changed signature fails
    // here.
    for (const char* member : bound)
        EXPECT_EQ(exported.count(member), 1u) << member << " is not exported by " << path;
}

TEST_F(ExportSurface, HoldsTheTouchDialogsWithTheirMessageMaps)
{
    // Members by name: their argument lists spell out the standard library's string type.
    const char* members[] = {
        "CTFileDialog::CTFileDialog(CWnd*)",
        "CTFileDialog::~CTFileDialog()",
        "CTFileDialog::bSetDefaults(int, ",
        "CTFileDialog::SetWildcard(",
        "CTFileDialog::SetDirectory(",
        "CTFileDialog::SetDialogTitle(",
        "CTFileDialog::SetFileNameHint(",
        "CTFileDialog::PopulateFileNameListBox()",
        "CTFileDialog::AddFileNameToList(",
        "CTFileDialog::DeleteFileList()",
        "CTFileDialog::VerifyDirectory()",
        "CTFileDialog::VerifyFileName()",
        "CTFileDialog::m_bFileNameIsWildcard()",
        "CTFileDialog::OnOK()",
        "CTFileDialog::GetThisMessageMap()",
        "CTKeyBoard::CTKeyBoard(CWnd*)",
        "CTKeyBoard::EditString(char)",
        "CTKeyBoard::GetThisMessageMap()",
        "CTouchN::CTouchN(CWnd*)",
        "CTouchN::OnButtonHit(double)",
        "CTouchN::GetThisMessageMap()",
        "CFileDialogReg::CFileDialogReg(bool, ",
        "CFileDialogReg::SetDialogName(",
        "CFileDialogReg::SetFileFilterDefault(",
        "CFileDialogReg::DoModal()",
        "CFileDialogReg::GetRuntimeClass() const",
        "CFileDialogReg::classCFileDialogReg",
        "CFileDialogReg::GetThisMessageMap()",
        "vtable for CTFileDialog",
        "vtable for CTKeyBoard",
        "vtable for CTouchN",
        "vtable for CFileDialogReg",
    };
    for (const char* member : members) {
        // Names that start with a given prefix sort together, right at lower_bound of that prefix.
        // So checking that one element is enough: for "CTFileDialog::SetWildcard(" it is the first
        // overload with any string argument.
        auto it = exported.lower_bound(member);
        EXPECT_TRUE(it != exported.end() && StartsWith(*it, member)) << member << " is not exported by " << path;
    }
    // No exported name may contain CNewDirDlg at all, not even as an argument type.
    for (const std::string& name : exported)
        EXPECT_EQ(name.find("CNewDirDlg"), std::string::npos) << "the new-folder dialog is the library's own: " << name;
}

TEST(LoadingTheLibrary, AProgramThatLoadsItFindsItsDialogsAndPictures)
{
    // The host does not link the library: what it finds after loading, the library brought.
    const std::string command = std::string("'") + LOADING_HOST_PATH + "' 2>&1";
    FILE* host = popen(command.c_str(), "r");
    ASSERT_NE(host, nullptr);
    std::string output;
    char buffer[512];
    // fread returns 0 at end of output or on error, which ends the loop.
    while (size_t n = fread(buffer, 1, sizeof buffer, host))
        output.append(buffer, n);
    // pclose returns the wait status of the shell, so the host passes only if it exited normally
    // with code 0; a crash or nonzero exit fails and shows the captured output.
    const int status = pclose(host);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
}

TEST_F(ExportSurface, ExportsWholeClassesAndNothingInternal)
{
    // A sample of every exported class, private members included.
    const char* members[] = {
        "CKorMath::operator=(CKorMath const&)",
        "CKorMath::dRelativeBearing(_LATLON*, _LATLON*)",
        "CKorMath::LatLonParse(double, int*, int*, double*)",
        "CLowPass::CLowPass()",
        "CLowPass::CLowPass(CLowPass const&)",
        "CLowPass::operator=(CLowPass const&)",
        "CLowPass::SetGain(double)",
        "vtable for CLowPass",
        "CPatternGen::iGetSwathNo(int)",
        "CPatternGen::iGetReverseRaceTrackSwathNo(int)",
        "CPatternGen::CPatternGen(CPatternGen const&)",
        "CLocXY::CLocXY(unsigned int)",
        "CLocXY::GetLoc(unsigned int)",
        "CLocXY::SetMemberDefaults(unsigned int)",
        "CKorTime::CKorTime(SYSTEMTIME*)",
        "CKorTime::PutGPSTime(double, unsigned short, float)",
        "vtable for CKorTime",
        "CProcMutx::IsOnlyProcess(char const*)",
        "CLatLon2XY::CalcLatLon(int, int, double*, double*)",
        "CLatLon2XY::BuildInverseMatrix()",
        "CLocXY::SetAspectRatio(HDC__*)",
        "COffScrn::BitBlt(HWND__*, int, int)",
        "COffScrn::InitInstance(HWND__*)",
        "CKorMem::pGetRecPtr(int)",
        "CKorMem::bInitInstance(int, int)",
    };
    // Exact matches here cover copy members, private helpers and vtables, which whole-class export
    // would include.
    for (const char* member : members)
        EXPECT_EQ(exported.count(member), 1u) << member;

    // Everything else exported is the C++ runtime's (template instances of the standard library)
    // or the linker's; the library's own helpers stay hidden.
    const std::string classes[] = {"CKorMath", "CLowPass", "CKorTime", "CLatLon2XY", "CLocXY", "SLoc",
                                   "CPatternGen", "COffScrn", "CProcMutx", "CKorMem", "_LATLON",
                                   "PositionAPI", "_PAPI_GUIDANCE_INFO"};
    const std::set<std::string> linker = {"_init", "_fini", "_edata", "_end", "__bss_start"};
    const std::string dialogs[] = {"CTFileDialog", "CTKeyBoard", "CTouchN", "CFileDialogReg"};
    for (const std::string& name : exported) {
        std::string entity = name;
        bool typeInfo = false;
        // Strips a "vtable for ", "typeinfo for ", "typeinfo name for " or "VTT for " prefix to
        // reach the type's own name. typeInfo is set for both typeinfo forms.
        for (const char* prefix : {"vtable for ", "typeinfo for ", "typeinfo name for ", "VTT for "})
            if (StartsWith(entity, prefix)) {
                entity = entity.substr(std::strlen(prefix));
                typeInfo = StartsWith(prefix, "typeinfo");
            }
        // Type information of a function type: clang's sanitizer emits it to check indirect calls.
        if (typeInfo && entity.find('(') != std::string::npos)
            continue;
        // A return type written as decltype(...) (std::construct_at's) goes before the name.
        if (StartsWith(entity, "decltype (")) {
            // entity[9] is the opening parenthesis, and the loop stops at its matching close. For
            // "decltype (x) std::f(...)", i lands on ")", and i + 2 skips it and the space,
            // leaving "std::f(...)". An unbalanced name runs to the end and leaves an empty
            // entity, which then counts as unexpected.
            size_t i = std::strlen("decltype ");
            for (int depth = 0; i < entity.size(); ++i) {
                depth += entity[i] == '(' ? 1 : entity[i] == ')' ? -1 : 0;
                if (depth == 0)
                    break;
            }
            entity = i + 2 <= entity.size() ? entity.substr(i + 2) : std::string();
        }
        // A standard-library template instance, whatever return type the demangler puts first.
        const size_t paren = entity.find('(');
        // A " std::" before the first parenthesis covers a name written after a plain return type,
        // such as "void std::f<int>(int)". With no parenthesis, paren is npos and any " std::"
        // counts.
        const bool runtime = StartsWith(entity, "std::") || entity.find(" std::") < paren;
        bool ours = linker.count(entity) > 0 || runtime ||
                    StartsWith(entity, "__gnu_cxx::") || StartsWith(entity, "__odr_asan") ||
                    StartsWith(entity, "__asan") || StartsWith(entity, "__ubsan");
        // Only the class itself or a member under "Class::" counts, so a name that merely starts
        // with the same letters, such as "CLocXYZ", does not.
        for (const std::string& c : classes)
            ours = ours || entity == c || StartsWith(entity, c + "::");
        for (const std::string& c : dialogs)
            ours = ours || entity == c || StartsWith(entity, c + "::");
        EXPECT_TRUE(ours) << "unexpected export: " << name;
        // Checked on the full name, so a cvutil:: type inside any argument list fails as well.
        EXPECT_EQ(name.find("cvutil::"), std::string::npos) << "internal helper exported: " << name;
    }
}

TEST_F(ExportSurface, ExportsEveryMemberOfThePositionServerClient)
{
    const char* members[] = {
        "PositionAPI::PositionAPI()",
        "PositionAPI::PositionAPI(PositionAPI const&)",
        "PositionAPI::~PositionAPI()",
        "PositionAPI::operator=(PositionAPI const&)",
        "PositionAPI::InitInstance()",
        "PositionAPI::InitNextInstance()",
        "PositionAPI::ReInitPapi()",
        "PositionAPI::CloseSerialPort()",
        "PositionAPI::bSendPapiCommand(char*)",
        "PositionAPI::ExGPSComm(char*, short)",
        "PositionAPI::GetJRadResponse(char*)",
        "PositionAPI::bOpenPapiSemaphore()",
        "PositionAPI::bClosePapiSemaphore()",
        "PositionAPI::bGetCurrentPosition()",
        "PositionAPI::bGetCurrentPosition(unsigned int)",
        "PositionAPI::bGetNextPosition(unsigned int)",
        "PositionAPI::bGetFirstPosition(unsigned int)",
        "PositionAPI::bGetLastPosition(unsigned int)",
        "PositionAPI::ReadPositionPacket(void*, int)",
        "PositionAPI::bGetPredictedPosition(double)",
        "PositionAPI::bGetPredictedPosition(unsigned int, double)",
        "PositionAPI::AdjustPositionByTime(double)",
        "PositionAPI::AdjustPositionByTime(double, double, double, double, double)",
        "PositionAPI::LockMemory()",
        "PositionAPI::UnlockMemory()",
        "PositionAPI::dGetLat()",
        "PositionAPI::dGetLon()",
        "PositionAPI::dGetLatRadians()",
        "PositionAPI::dGetLonRadians()",
        "PositionAPI::dGetAlt()",
        "PositionAPI::dGetTrack()",
        "PositionAPI::dGetTrackRadians()",
        "PositionAPI::dGetSpeed()",
        "PositionAPI::dGetPosTime()",
        "PositionAPI::GetPosUtcTime(double*, unsigned short*, float*)",
        "PositionAPI::dGetSysTime()",
        "PositionAPI::fGetPdop()",
        "PositionAPI::fGetHdop()",
        "PositionAPI::fGetVdop()",
        "PositionAPI::fGetTdop()",
        "PositionAPI::fGetPPS()",
        "PositionAPI::fGetDiffAge()",
        "PositionAPI::iGetNumSats()",
        "PositionAPI::lGetSatMap()",
        "PositionAPI::iGetFixMode()",
        "PositionAPI::iGetDgpsMode()",
        "PositionAPI::GetGuidanceInfo(_PAPI_GUIDANCE_INFO*)",
        "PositionAPI::SetGuidanceInfo(_PAPI_GUIDANCE_INFO*)",
        "PositionAPI::iGetGpsType()",
        "PositionAPI::dGetCastleHeadOffset()",
        "PositionAPI::SetCastleHeadOffset(double)",
        "PositionAPI::iGetRtkSetupClock()",
        "PositionAPI::StartRtkAcquire()",
        "PositionAPI::StartRtkNotMovedAcquire()",
        "PositionAPI::StartRtkHalfMeterAcquire()",
        "PositionAPI::iGetRtkCommand()",
        "PositionAPI::SetCmdEnable(int)",
        "PositionAPI::bReferenceRtkAvailable()",
        "PositionAPI::SetJobPath(char*)",
        "PositionAPI::GetJobPath(char*)",
        "PositionAPI::GetStatusString(char*, _STATUS_MESSAGE_CODE)",
        "PositionAPI::GetNextStatusString(char*, _STATUS_MESSAGE_CODE*)",
    };
    // Each member must match exactly once, so a member dropped from the export or a changed
    // argument list fails here.
    for (const char* member : members)
        EXPECT_EQ(exported.count(member), 1u) << member << " is not exported by " << path;
}

TEST_F(ExportSurface, ProgramAsksTheLoaderForTheLibrary)
{
    // The program path is fixed at build time through this macro.
    const std::string program = VELMORA_PROGRAM_PATH;
    const std::set<std::string> needed = NeededLibraries(program);
    ASSERT_FALSE(needed.empty()) << program;
    EXPECT_EQ(needed.count("libcv_util1.so"), 1u) << program << " does not bind cv_util1 at load time";
    // The library must not list itself among its own needed libraries.
    EXPECT_EQ(NeededLibraries(path).count("libcv_util1.so"), 0u);
}

TEST_F(ExportSurface, CarriesItsVersionBlock)
{
    std::string block;
    // The version block is read through the Windows-style path built from the file's path; a
    // missing block stops the test.
    ASSERT_TRUE(GetFileVersionInfo(plat::WindowsPath(path), block)) << path;
    std::string product;
    // The query must find a ProductVersion string under this string table, and it must not be
    // empty.
    EXPECT_TRUE(VerQueryValue(block, "\\StringFileInfo\\040904B0\\ProductVersion", product));
    EXPECT_FALSE(product.empty());
}

}  // namespace
