#pragma once

#include "platform/canvas.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <QVector>
#include <memory>
#include <vector>

class QIODevice;

// One picture of a Mini-HTML text: decoded from BMP, JPEG, GIF, ICO or PNG.
class THTMLPicture {
public:
    THTMLPicture();
    ~THTMLPicture();

    bool loadFromData(const QByteArray &data);
    bool loadFromDevice(QIODevice &device);
    bool loadFromFile(const QString &path);
    void assign(const QImage &image);
    void clear();

    bool isEmpty() const { return m_image.isNull(); }
    int width() const { return m_image.width(); }
    int height() const { return m_image.height(); }
    // The first frame; the one drawn.
    const QImage &image() const { return m_image; }
    int frameCount() const { return m_frameCount; }
    // Offset of a frame within the picture, added when drawn at its own size.
    QPoint frameOffset(int frame) const;

    bool stretch() const { return m_stretch; }
    void setStretch(bool stretch) { m_stretch = stretch; }
    QString url() const { return m_url; }
    void setUrl(const QString &url) { m_url = url; }
    bool isDBPicture() const { return m_dbPicture; }
    void setDBPicture(bool db) { m_dbPicture = db; }
    // Pictures always load synchronously; the switch is kept for callers that set it.
    bool asynchronous() const { return m_asynchronous; }
    void setAsynchronous(bool asynchronous) { m_asynchronous = asynchronous; }

    // Draws at its own size at (x, y), or stretched into r.
    void draw(Canvas &canvas, int x, int y) const;
    void stretchDraw(Canvas &canvas, const CanvasRect &r) const;

private:
    QImage m_image;
    int m_frameCount = 0;
    QVector<QPoint> m_frameOffsets;
    bool m_stretch = false;
    QString m_url;
    bool m_dbPicture = false;
    bool m_asynchronous = false;
};

// The pictures a label has loaded by URL. Lookup compares the whole URL
// exactly; the label clears the cache whenever its text changes.
class THTMLPictureCache {
public:
    THTMLPictureCache();
    ~THTMLPictureCache();
    THTMLPictureCache(const THTMLPictureCache &) = delete;
    THTMLPictureCache &operator=(const THTMLPictureCache &) = delete;

    THTMLPicture *findPicture(const QString &url) const;
    // Appends an empty picture and returns it.
    THTMLPicture *addPicture();
    void clearPictures();
    int count() const { return int(m_pictures.size()); }
    THTMLPicture *picture(int index) const;

private:
    std::vector<std::unique_ptr<THTMLPicture>> m_pictures;
};

// Named pictures shared by labels. Names compare without regard to case; the
// first match wins.
class TPictureContainer : public QObject {
    Q_OBJECT
public:
    explicit TPictureContainer(QObject *parent = nullptr);
    ~TPictureContainer() override;

    THTMLPicture *addPicture(const QString &name);
    THTMLPicture *addPicture(const QString &name, const QImage &image);
    THTMLPicture *findPicture(const QString &name) const;
    int count() const { return int(m_items.size()); }
    void clear();

signals:
    void changed();

private:
    struct Item {
        QString name;
        std::unique_ptr<THTMLPicture> picture;
    };
    std::vector<Item> m_items;
};

// A list of equally sized images addressed by index from 0.
class ImageList : public QObject {
    Q_OBJECT
public:
    explicit ImageList(int width = 16, int height = 16, QObject *parent = nullptr);
    ~ImageList() override;

    int width() const { return m_width; }
    int height() const { return m_height; }
    int count() const { return int(m_images.size()); }
    // Adds an image, scaled to the list's size when it differs; returns its index.
    int add(const QImage &image);
    void clear();
    QImage image(int index) const;
    // A disabled image is drawn in grey.
    void draw(Canvas &canvas, int x, int y, int index, bool enabled = true) const;

signals:
    void changed();

private:
    int m_width;
    int m_height;
    QVector<QImage> m_images;
};

// Where a picture source of a text may come from; each may be absent.
struct HTMLPictureSources {
    TPictureContainer *container = nullptr;
    THTMLPictureCache *cache = nullptr;
    ImageList *images = nullptr;
    // A URL missing from the cache is read; otherwise it resolves to nothing.
    bool loadMissing = true;
};

// What a picture source (the value of IMG SRC or a BODY picture attribute)
// resolved to. Sizes are in picture pixels, before any canvas scaling.
struct HTMLResolvedPicture {
    enum Kind { Nothing, ListImage, Icon, Picture };
    Kind kind = Nothing;
    int width = 0;
    int height = 0;
    int index = -1;                  // ListImage
    QImage icon;                     // Icon
    THTMLPicture *picture = nullptr; // Picture
};

HTMLResolvedPicture ResolveHTMLPicture(const QString &source, const HTMLPictureSources &sources);

// A small ("SSYS:") or large ("LSYS:") system icon for a path or an icon index.
QImage SystemIconImage(const QString &path, bool large);
int SystemIconSize(bool large);
