#include "base/BtkMachineId.h"

#include "base/MD5.h"

#include <QByteArray>
#include <QString>
#include <QSysInfo>

#include <cstdlib>

namespace Btk {

uint32_t machineId()
{
    QByteArray raw = QSysInfo::machineUniqueId();
    if (raw.isEmpty())
        raw = QSysInfo::machineHostName().toUtf8();
    MD5 md5;
    md5.update(raw.constData(), static_cast<uint32_t>(raw.size()));
    md5.finalize();
    // The first four digest bytes, read little-endian; a digest is evenly spread, so any
    // four bytes do.
    std::string hex = md5.hexDigest();
    uint32_t id = 0;
    for (int i = 3; i >= 0; --i)
        id = id << 8 | static_cast<uint32_t>(std::strtoul(hex.substr(static_cast<size_t>(i) * 2, 2).c_str(), nullptr, 16));
    return id;
}

} // namespace Btk
