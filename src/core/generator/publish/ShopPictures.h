#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <mutex>
#include <vector>

namespace zt {

class FileWriteQueue;

// The pictures a run's pages refer to, and their copies beside the pages that refer to them.
//
// Pages refer to a picture by its bare file name (a setting such as Shop/Logo, a category's or a product's field),
// and the browser looks for it in the page's own folder (a reseller page may look one folder up). The run tells
// each such reference as it writes the page; afterwards copy() takes every picture from the list's "image files"
// folder into each folder that needs it, under the name the page uses, through the run's writing queue (so that a
// picture whose copy is already there, byte for byte, is left alone).
//
// What cannot be copied is told, not fatal: a picture that is not in "image files", one that cannot be read, and a
// name that is not a bare file name (a path, "..") are warnings naming the page and what names the picture; nothing
// outside "image files" is ever read. A web address ("http://...", "//host/...") is not a file of the shop and is
// passed over.
class ShopPictures {
public:
    // The page (named for the warnings, "tradeacc/r3.html") refers to name, which the setting or product `what`
    // gives ("Shop/Logo", "product A1"), and needs it in folder (native, ending with '/'). One reference of a name
    // in a folder is kept: that of the first page in the order of copy()'s warnings. From any thread.
    void refer(const QString& folder, const QString& name, const QString& page, const QString& what);

    // Copies the pictures referred to from imageDir (native, ending with '/'; names found there without regard to
    // letter case) by handing them to the queue; the warnings, one line each, a picture warned of once, in the order
    // of the pages (those of the upload folder first, then those below it, each by name). Stops
    // early, without a warning, when the queue has failed (its error is the run's).
    QStringList copy(const QString& imageDir, FileWriteQueue& queue) const;

    // A file name without a folder: no '/' or '\', not "." or "..".
    static bool isBareName(const QString& name);
    // A web address rather than a file of the shop: a scheme ("http:", "data:") or a name starting with "//".
    static bool isAddress(const QString& name);

    struct Reference {
        QString folder, name, page, what;
    };

private:
    mutable std::mutex m_mutex;
    QHash<QString, int> m_seen; // folder + '\n' + name
    std::vector<Reference> m_references;
};

} // namespace zt
