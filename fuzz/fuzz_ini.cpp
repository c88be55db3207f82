// Fuzzes the INI reader and the in-place update: any bytes are read, a few keys
// are read and written, and the result must read back with the written value.
#include "core/base/IniFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    zt::IniFile ini;
    ini.setContent(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const QStringList sections = ini.sections();
    for (const QString& section : sections) {
        for (const QString& key : ini.keys(section)) {
            ini.readString(section, key);
            ini.readInteger(section, key, 0);
        }
    }
    const QString section = sections.isEmpty() ? QStringLiteral("Shop") : sections.front();
    if (ini.writeString(section, u"PTitle", u" new \"value\" ")) {
        zt::IniFile again;
        again.setContent(ini.content());
        if (again.readString(section, u"PTitle") != QStringLiteral("new \"value\""))
            std::abort();
    }
    ini.eraseSection(section);
    if (ini.hasSection(section))
        std::abort();
    return 0;
}
