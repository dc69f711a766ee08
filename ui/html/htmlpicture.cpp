/*
 * Decodes and holds the pictures a marked-up text refers to, and resolves a picture source string
 * to one of them. THTMLPicture keeps the first decoded frame of an image. THTMLPictureCache owns
 * pictures found by exact URL, TPictureContainer owns pictures found by name and signals changes,
 * and ImageList keeps images of one size by index. ResolveHTMLPicture tries a list index, then a
 * system icon, then a container name, then a URL, and each later match overwrites the earlier
 * result. Returned THTMLPicture pointers stay owned by their cache or container and dangle once it
 * is cleared.
 */
#include "ui/html/htmlpicture.h"

#include "ui/html/htmlmarkup.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QMimeDatabase>
#include <QStyle>

namespace {

// Pictures larger than this are refused rather than decoded into memory.
constexpr int kMaxPictureSide = 16384;

// Unlisted indexes, negatives included, give the generic file icon.
QFileIconProvider::IconType shellIconType(int index)
{
    switch (index) {
    case 3:
    case 4:
        return QFileIconProvider::Folder;
    case 8:
    case 9:
    case 11:
        return QFileIconProvider::Drive;
    case 15:
        return QFileIconProvider::Computer;
    case 17:
    case 18:
        return QFileIconProvider::Network;
    case 31:
    case 32:
        return QFileIconProvider::Trashcan;
    case 34:
        return QFileIconProvider::Desktop;
    default:
        return QFileIconProvider::File;
    }
}

} // namespace

THTMLPicture::THTMLPicture() = default;
THTMLPicture::~THTMLPicture() = default;

bool THTMLPicture::loadFromDevice(QIODevice &device)
{
    // Clearing first means every failure below leaves the picture empty.
    clear();
    QImageReader reader(&device);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    // This uses the size reported before decoding. When the reader cannot report one, decoding
    // goes ahead without the limit.
    if (size.isValid() && (size.width() > kMaxPictureSide || size.height() > kMaxPictureSide))
        return false;
    QImage first;
    if (!reader.read(&first) || first.isNull())
        return false;
    m_image = first;
    // Only the first frame is decoded. The count is at least 1 even when the reader reports none,
    // and every frame offset starts at (0,0).
    m_frameCount = std::max(1, reader.imageCount());
    m_frameOffsets = QVector<QPoint>(m_frameCount, QPoint(0, 0));
    return true;
}

bool THTMLPicture::loadFromData(const QByteArray &data)
{
    QBuffer buffer;
    buffer.setData(data);
    // Clears on failure so this path ends in the same empty state as a failed decode.
    if (!buffer.open(QIODevice::ReadOnly)) {
        clear();
        return false;
    }
    return loadFromDevice(buffer);
}

bool THTMLPicture::loadFromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        clear();
        return false;
    }
    return loadFromDevice(file);
}

void THTMLPicture::assign(const QImage &image)
{
    clear();
    m_image = image;
    // A null image leaves the frame count at 0, the same state that clear() produces.
    if (!image.isNull()) {
        m_frameCount = 1;
        m_frameOffsets = {QPoint(0, 0)};
    }
}

void THTMLPicture::clear()
{
    m_image = QImage();
    m_frameCount = 0;
    m_frameOffsets.clear();
}

QPoint THTMLPicture::frameOffset(int frame) const
{
    // An out-of-range frame gives (0,0), the same as a frame with no shift.
    if (frame < 0 || frame >= m_frameOffsets.size())
        return {};
    return m_frameOffsets.at(frame);
}

void THTMLPicture::draw(Canvas &canvas, int x, int y) const
{
    if (isEmpty())
        return;
    // Only frame 0 is drawn. The loaders here set its offset to (0,0).
    const QPoint offset = frameOffset(0);
    canvas.drawImage(x + offset.x(), y + offset.y(), m_image);
}

void THTMLPicture::stretchDraw(Canvas &canvas, const CanvasRect &r) const
{
    // Stretched drawing ignores frame offsets.
    if (!isEmpty())
        canvas.stretchDrawImage(r, m_image);
}

THTMLPictureCache::THTMLPictureCache() = default;
THTMLPictureCache::~THTMLPictureCache()
{
    clearPictures();
}

THTMLPicture *THTMLPictureCache::findPicture(const QString &url) const
{
    // This is a linear, case-sensitive search for the first match. addPicture does not check for
    // duplicates, so later pictures with the same URL are never found.
    for (const auto &p : m_pictures) {
        if (p->url() == url)
            return p.get();
    }
    return nullptr;
}

THTMLPicture *THTMLPictureCache::addPicture()
{
    m_pictures.push_back(std::make_unique<THTMLPicture>());
    return m_pictures.back().get();
}

void THTMLPictureCache::clearPictures()
{
    m_pictures.clear();
}

THTMLPicture *THTMLPictureCache::picture(int index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    return m_pictures[size_t(index)].get();
}

TPictureContainer::TPictureContainer(QObject *parent) : QObject(parent) {}
TPictureContainer::~TPictureContainer() = default;

THTMLPicture *TPictureContainer::addPicture(const QString &name)
{
    // Names may repeat; findPicture returns the earliest one.
    m_items.push_back(Item{name, std::make_unique<THTMLPicture>()});
    emit changed();
    return m_items.back().picture.get();
}

THTMLPicture *TPictureContainer::addPicture(const QString &name, const QImage &image)
{
    // The image is assigned after addPicture has already emitted changed(), and no further signal
    // follows.
    THTMLPicture *p = addPicture(name);
    p->assign(image);
    return p;
}

THTMLPicture *TPictureContainer::findPicture(const QString &name) const
{
    for (const Item &item : m_items) {
        if (item.name.compare(name, Qt::CaseInsensitive) == 0)
            return item.picture.get();
    }
    return nullptr;
}

void TPictureContainer::clear()
{
    m_items.clear();
    emit changed();
}

ImageList::ImageList(int width, int height, QObject *parent)
    : QObject(parent), m_width(std::max(1, width)), m_height(std::max(1, height))
{
}

ImageList::~ImageList() = default;

int ImageList::add(const QImage &image)
{
    if (image.size() == QSize(m_width, m_height))
        m_images.append(image);
    else
        m_images.append(
            image.scaled(m_width, m_height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    emit changed();
    return int(m_images.size()) - 1;
}

void ImageList::clear()
{
    m_images.clear();
    emit changed();
}

QImage ImageList::image(int index) const
{
    if (index < 0 || index >= m_images.size())
        return {};
    return m_images.at(index);
}

void ImageList::draw(Canvas &canvas, int x, int y, int index, bool enabled) const
{
    QImage img = image(index);
    if (img.isNull())
        return;
    if (!enabled) {
        // Converting to Grayscale8 drops the alpha channel. The ARGB32 copy keeps the original
        // alpha, which is put back afterwards.
        const QImage alpha = img.convertToFormat(QImage::Format_ARGB32);
        img =
            alpha.convertToFormat(QImage::Format_Grayscale8).convertToFormat(QImage::Format_ARGB32);
        img.setAlphaChannel(alpha.convertToFormat(QImage::Format_Alpha8));
    }
    canvas.drawImage(x, y, img);
}

int SystemIconSize(bool large)
{
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance())) {
        Q_UNUSED(app);
        return QApplication::style()->pixelMetric(large ? QStyle::PM_LargeIconSize
                                                        : QStyle::PM_SmallIconSize);
    }
    // Used when no widget application exists, for example under a bare QCoreApplication.
    return large ? 32 : 16;
}

QImage SystemIconImage(const QString &path, bool large)
{
    // The icon provider draws on the widget style, which needs a widget application.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return {};
    const int size = SystemIconSize(large);
    QFileIconProvider provider;
    bool isIndex = false;
    // A path that is a whole integer after trimming, such as " 15 ", is taken as a shell icon
    // index, not a file name. QFileInfo still uses the untrimmed path.
    const int index = path.trimmed().toInt(&isIndex);
    const QFileInfo info(path);
    QIcon icon;
    if (isIndex) {
        icon = provider.icon(shellIconType(index));
    } else if (info.isDir() || info.isFile()) {
        icon = provider.icon(info);
    } else {
        // Missing files, devices and pipes go by their name alone: nothing is
        // opened to look inside them.
        const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension);
        icon = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
    }
    if (icon.isNull()) {
        // The folder fallback applies only to an existing directory; indexes and unknown paths
        // fall back to the file icon.
        const bool folder = !isIndex && info.isDir();
        icon =
            QApplication::style()->standardIcon(folder ? QStyle::SP_DirIcon : QStyle::SP_FileIcon);
    }
    QImage img = icon.pixmap(size, size).toImage();
    // The pixmap may come back at another size. Scaling keeps the aspect ratio, so one side can
    // end up shorter than `size`.
    if (!img.isNull() && img.size() != QSize(size, size))
        img = img.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return img;
}

namespace {

THTMLPicture *loadIntoCache(THTMLPictureCache &cache, const QString &url)
{
    // The entry is added before loading, so a failed load still leaves an empty picture under this
    // URL. Later lookups find that entry, and ResolveHTMLPicture treats it as nothing without
    // trying to load again.
    THTMLPicture *pic = cache.addPicture();
    pic->setUrl(url);
    pic->setAsynchronous(false);
    if (url.startsWith(QLatin1StringView("RES://"), Qt::CaseInsensitive)) {
        QFile resource(QStringLiteral(":/") + url.mid(6));
        if (resource.open(QIODevice::ReadOnly))
            pic->loadFromDevice(resource);
    } else if (url.startsWith(QLatin1StringView("FILE://"), Qt::CaseInsensitive)) {
        pic->loadFromFile(url.mid(7));
    }
    // Any other scheme is only recorded: nothing is ever downloaded.
    return pic;
}

} // namespace

HTMLResolvedPicture ResolveHTMLPicture(const QString &source, const HTMLPictureSources &sources)
{
    HTMLResolvedPicture r;
    QString value = source;

    // HTMLUpper keeps positions, so `p` also indexes the original text. The prefix may sit
    // anywhere, and a non-numeric remainder counts as index 0. The remainder stays in `value`, so
    // the later steps still test it.
    qsizetype p = HTMLUpper(value).indexOf(QLatin1StringView("IDX:"));
    if (p >= 0) {
        value = value.mid(p + 4);
        bool ok = false;
        const int n = value.toInt(&ok);
        const int index = ok ? n : 0;
        if (sources.images && index >= 0 && index < sources.images->count()) {
            r.kind = HTMLResolvedPicture::ListImage;
            r.index = index;
            r.width = sources.images->width();
            r.height = sources.images->height();
        }
    }

    const QString upper = HTMLUpper(value);
    const qsizetype small = upper.indexOf(QLatin1StringView("SSYS:"));
    const qsizetype large = upper.indexOf(QLatin1StringView("LSYS:"));
    if (small >= 0 || large >= 0) {
        // When both prefixes occur, the small one wins. The reset drops any list result found
        // above.
        const bool isLarge = small < 0;
        value = value.mid((isLarge ? large : small) + 5);
        r = {};
        r.kind = HTMLResolvedPicture::Icon;
        r.icon = SystemIconImage(value, isLarge);
        r.width = r.height = SystemIconSize(isLarge);
    }

    // Only values with no ':' at all are treated as container names.
    if (!value.contains(QLatin1Char(':')) && sources.container) {
        THTMLPicture *pic = sources.container->findPicture(value);
        if (pic && !pic->isEmpty()) {
            r = {};
            r.kind = HTMLResolvedPicture::Picture;
            r.picture = pic;
        }
    }

    // A value counts as a URL only if it contains "://". An empty or failed picture leaves `r` as
    // the earlier steps set it.
    if (value.contains(QLatin1StringView("://")) && sources.cache) {
        THTMLPicture *pic = sources.cache->findPicture(value);
        if (!pic && sources.loadMissing)
            pic = loadIntoCache(*sources.cache, value);
        if (pic && !pic->isEmpty()) {
            r = {};
            r.kind = HTMLResolvedPicture::Picture;
            r.picture = pic;
        }
    }

    // List images and icons got their sizes above; a picture takes its own decoded size.
    if (r.kind == HTMLResolvedPicture::Picture) {
        r.width = r.picture->width();
        r.height = r.picture->height();
    }
    return r;
}
