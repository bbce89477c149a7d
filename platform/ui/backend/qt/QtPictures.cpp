// Pictures by name or id: PNG files in the picture folders, decoded once and shared.
#include <QDir>
#include <QImageReader>

#include <algorithm>
#include <map>

#include "platform/ui/Resources.h"
#include "platform/ui/backend/qt/QtGdi.h"

namespace {

// Finds "<stem>.png" in the folders, the name compared without regard to case as Windows would.
// A picture named with a slash ("A/B") is stored with an underscore in its place: no file name
// holds a slash.
QString FindPicture(const std::string& stem)
{
    std::string file = stem;
    std::replace(file.begin(), file.end(), '/', '_');
    QString wanted = QString::fromStdString(file) + QStringLiteral(".png");
    for (const std::string& folder : plat::PictureFolders()) {
        QDir dir(QString::fromStdString(folder));
        if (dir.exists(wanted))
            return dir.filePath(wanted);
        const QStringList entries = dir.entryList(QDir::Files);
        for (const QString& e : entries)
            if (e.compare(wanted, Qt::CaseInsensitive) == 0)
                return dir.filePath(e);
    }
    return QString();
}

HBITMAP Load(const std::string& stem)
{
    using namespace plat::qt;
    static std::mutex mutex;
    static std::map<QString, QImage> cache;
    QString path = FindPicture(stem);
    if (path.isEmpty())
        return nullptr;
    QImage image;
    {
        std::lock_guard<std::mutex> lock(mutex);
        auto it = cache.find(path);
        if (it != cache.end()) {
            image = it->second;
        } else {
            QImageReader reader(path, "png");
            QImage read = reader.read();
            if (read.isNull())
                return nullptr;
            // GDI bitmaps have no transparency: what a picture leaves transparent is black.
            // Pixel by pixel: a painter would hand a large picture to Qt's worker threads.
            image = QImage(read.size(), QImage::Format_ARGB32_Premultiplied);
            for (int y = 0; y < read.height(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
                for (int x = 0; x < read.width(); ++x)
                    line[x] = qPremultiply(read.pixel(x, y)) | 0xFF000000u;  // over black
            }
            cache[path] = image;
        }
    }
    auto b = std::make_shared<Bitmap>();
    b->image = image;  // shared until someone draws into it
    return Register(b);
}

}  // namespace

HBITMAP LoadBitmap(const char* name)
{
    if (!name || !*name)
        return nullptr;
    return Load(name);
}

HBITMAP LoadBitmap(unsigned id)
{
    return Load(std::to_string(id));
}
