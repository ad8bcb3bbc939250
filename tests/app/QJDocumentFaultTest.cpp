#include "QJSiteFixture.h"
#include "QJTreeSnapshot.h"

#include "document/QJDocumentWriter.h"
#include "document/QJFileSteps.h"
#include "document/QJSiteDocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

// A save replaced by a crash or a full disk at any one of its file steps leaves
// the old document or the new one, every file included, and the next save
// leaves nothing beside the document but its lock file.
namespace {

// The exit status of a child that stopped at its step, as a crash would.
constexpr int stoppedAtStep = 86;

// Counts the writer's file steps and, at step `at`, ends the process on the
// spot (no clean-up, no buffers flushed) or fails the step with ENOSPC. With
// `noExchange` the file system cannot swap two entries, so the writer takes its
// rename path. A recorder, when set, hears of every step and of every folder
// made and byte written, so that the tree a save meant to write is known even
// when the save never finished.
class FaultSteps : public QJFileSteps
{
public:
    enum class Fault { None, Exit, NoSpace };
    // 'S' a step (path), 'D' a folder made, 'C' a file created, 'W' bytes written.
    using Recorder = std::function<void(char kind, const QString &path, const QByteArray &bytes)>;

    FaultSteps(Fault fault, int at, bool noExchange, Recorder recorder = {})
        : m_fault(fault), m_at(at), m_noExchange(noExchange), m_record(std::move(recorder))
    {
    }

    int count() const { return m_count; }
    const QStringList &trail() const { return m_trail; }

    bool makeFolder(const QString &path) override
    {
        const bool made = QJFileSteps::makeFolder(path);
        if (made && m_record)
            m_record('D', path, {});
        return made;
    }
    int createFile(const QString &path) override
    {
        const int fd = QJFileSteps::createFile(path);
        if (fd >= 0 && m_record)
            m_record('C', path, {});
        return fd;
    }
    bool write(int fd, const QByteArray &bytes, const QString &path) override
    {
        const bool written = QJFileSteps::write(fd, bytes, path);
        if (written && m_record)
            m_record('W', path, bytes);
        return written;
    }
    // The step is counted and may fail, but the data is not forced to disk: a
    // process that ends abruptly loses nothing the kernel holds already, and
    // fsync, which guards against power loss (no test can cause one), would
    // cost minutes over the hundreds of saves here.
    bool sync(int, const QString &path) override { return beginStep(Step::Sync, path); }
    bool exchange(const QString &first, const QString &second) override
    {
        if (!m_noExchange)
            return QJFileSteps::exchange(first, second);
        if (!beginStep(Step::Exchange, first))
            return false;
        errno = EINVAL;
        return false;
    }

protected:
    bool beginStep(Step step, const QString &path) override
    {
        ++m_count;
        const QString name = stepName(step) + u' ' + QFileInfo(path).fileName();
        m_trail << name;
        if (m_record)
            m_record('S', name, {});
        if (m_count != m_at)
            return true;
        if (m_fault == Fault::Exit)
            ::_exit(stoppedAtStep);
        if (m_fault == Fault::NoSpace) {
            errno = ENOSPC;
            return false;
        }
        return true;
    }

private:
    Fault m_fault;
    int m_at;
    bool m_noExchange;
    Recorder m_record;
    int m_count = 0;
    QStringList m_trail;
};

// What a save set out to write, rebuilt from a recorder's stream: the steps it
// took and the tree of the new copy (".<name>.saving-<id>") as far as it got.
struct Intended
{
    QStringList trail;
    QMap<QString, QByteArray> tree;
    // The index is written last: with it, the copy is whole.
    bool whole() const { return tree.contains(u"document.plist"_s); }
};

// One record of a recorder's stream: kind, then the lengths of path and bytes,
// then both. A child sends its stream through a pipe.
QByteArray encodeRecord(char kind, const QString &path, const QByteArray &bytes)
{
    const QByteArray name = path.toUtf8();
    QByteArray record(1, kind);
    const quint32 sizes[2] = {quint32(name.size()), quint32(bytes.size())};
    return record.append(reinterpret_cast<const char *>(sizes), sizeof sizes).append(name).append(bytes);
}

void sendRecord(int fd, char kind, const QString &path, const QByteArray &bytes)
{
    const QByteArray record = encodeRecord(kind, path, bytes);
    for (qsizetype done = 0; done < record.size();) {
        const ssize_t sent = ::write(fd, record.constData() + done, size_t(record.size() - done));
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            ::_exit(3);
        done += sent;
    }
}

QByteArray readAll(int fd)
{
    QByteArray all;
    char chunk[65536];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return all;
        all.append(chunk, got);
    }
}

Intended rebuild(const QByteArray &stream, const QString &documentPath)
{
    Intended intended;
    const QString newCopyPrefix =
        QFileInfo(documentPath).absolutePath() + u"/."_s + QFileInfo(documentPath).fileName() + u".saving-"_s;
    QString newCopy;
    for (qsizetype at = 0; at + 9 <= stream.size();) {
        const char kind = stream.at(at);
        quint32 sizes[2];
        std::memcpy(sizes, stream.constData() + at + 1, sizeof sizes);
        at += 9;
        const QString path = QString::fromUtf8(stream.mid(at, sizes[0]));
        const QByteArray bytes = stream.mid(at + sizes[0], sizes[1]);
        at += qsizetype(sizes[0]) + sizes[1];
        if (kind == 'S') {
            intended.trail << path;
            continue;
        }
        // The copy's own folder is the first one made.
        if (newCopy.isEmpty() && kind == 'D' && path.startsWith(newCopyPrefix))
            newCopy = path;
        if (newCopy.isEmpty() || !path.startsWith(newCopy + u'/'))
            continue;
        const QString relative = path.mid(newCopy.size() + 1);
        if (kind == 'D')
            intended.tree.insert(relative + u'/', "<folder>");
        else
            intended.tree[relative].append(bytes);
    }
    return intended;
}

// What lies beside a document once a save has cleaned up: the document
// alone, its lock file removed with the lock.
QStringList besideDocument(const QString &documentPath)
{
    return QDir(QFileInfo(documentPath).absolutePath())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QStringList cleanlyBeside(const QString &documentPath)
{
    const QString name = QFileInfo(documentPath).fileName();
    return {name};
}

int openDescriptors()
{
    return int(QDir(u"/proc/self/fd"_s).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size());
}

// The writer alone, on a file system that cannot swap two entries, so that it
// sets the old copy aside and renames the new one in (the swap itself is
// covered by the whole host saves further down). Two versions of a two-page
// document: every file's bytes differ, each version has a file, a page and a
// sub-container the other lacks, and one file is the same in both.
class DocumentFault : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        m_sources = m_folder.filePath(u"store"_s);
        m_parent = m_folder.filePath(u"documents"_s);
        m_document = m_parent + u"/Site.cairnssite"_s;
        ASSERT_TRUE(QDir().mkpath(m_sources));
        m_old = contents(u"old"_s, {u"1"_s, u"2"_s});
        m_new = contents(u"new"_s, {u"1"_s, u"3"_s});
    }

    QString source(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_sources + u'/' + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        return path;
    }

    QJDocumentWriter::Contents contents(const QString &version, const QStringList &pages)
    {
        QJDocumentWriter::Contents result;
        result.index = "<index of the " + version.toUtf8() + " document>";
        for (const QString &page : pages) {
            QJContainerDescription container;
            container.type = u"page"_s;
            container.filling = "filling of page " + page.toUtf8() + " (" + version.toUtf8() + ")";
            container.files.insert(u"picture.png"_s, source(version + page + u"-picture"_s, "picture " + version.toUtf8()));
            container.files.insert(u"shared.png"_s, source(u"shared"_s, "the same in both"));
            container.files.insert(version + u".txt"_s, source(version + page + u"-only"_s, version.toUtf8()));
            QJContainerDescription sub;
            sub.name = u"sub-"_s + version;
            sub.type = u"part"_s;
            sub.filling = "sub filling " + version.toUtf8();
            sub.files.insert(u"inner.png"_s, source(version + page + u"-inner"_s, "inner " + version.toUtf8()));
            container.subsandwiches.push_back(sub);
            result.containers.emplace_back(u"pages/"_s + page, container);
        }
        return result;
    }

    // A fresh parent folder holding the old document only.
    void prepare()
    {
        QDir(m_parent).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(m_parent));
        QString error;
        ASSERT_TRUE(save(steps(), m_old, &error)) << error.toStdString();
    }

    bool save(const std::shared_ptr<FaultSteps> &steps, const QJDocumentWriter::Contents &what, QString *error = nullptr)
    {
        QJDocumentWriter writer(m_document);
        writer.setFileSteps(steps);
        const bool saved = writer.save(what);
        if (error)
            *error = writer.errorString();
        return saved;
    }

    std::shared_ptr<FaultSteps> steps(FaultSteps::Fault fault = FaultSteps::Fault::None, int at = 0)
    {
        return std::make_shared<FaultSteps>(fault, at, true);
    }

    // The document as an open finds it: a missing folder is first restored
    // from a whole sibling, as opening does.
    QMap<QString, QByteArray> opened()
    {
        QJDocumentWriter writer(m_document);
        EXPECT_TRUE(writer.restore()) << writer.errorString().toStdString();
        return QJTreeSnapshot::take(m_document);
    }

    QTemporaryDir m_folder;
    QString m_sources;
    QString m_parent;
    QString m_document;
    QJDocumentWriter::Contents m_old;
    QJDocumentWriter::Contents m_new;
};

// The old and new trees, and the steps of a full save between them.
struct Baseline
{
    QMap<QString, QByteArray> oldTree;
    QMap<QString, QByteArray> newTree;
    QStringList trail;
};

TEST_F(DocumentFault, CrashAtEveryStepLeavesTheOldOrTheNewDocument)
{
    Baseline baseline;
    prepare();
    baseline.oldTree = QJTreeSnapshot::take(m_document);
    const auto counting = steps();
    ASSERT_TRUE(save(counting, m_new));
    baseline.newTree = QJTreeSnapshot::take(m_document);
    baseline.trail = counting->trail();
    ASSERT_NE(baseline.oldTree, baseline.newTree);
    ASSERT_TRUE(baseline.newTree.contains(u"pages/3/subsandwiches/sub-new/files/inner.png"_s))
        << QJTreeSnapshot::listing(baseline.newTree).toStdString();
    ASSERT_GT(counting->count(), 40) << "every file, folder and sync goes through the steps";
    RecordProperty("steps", counting->count());

    int foundOld = 0;
    int foundNew = 0;
    for (int k = 1; k <= counting->count(); ++k) {
        const std::string step = QString(u"step %1 of %2 (%3)"_s)
                                     .arg(k)
                                     .arg(counting->count())
                                     .arg(baseline.trail.value(k - 1))
                                     .toStdString();
        prepare();
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            save(steps(FaultSteps::Fault::Exit, k), m_new);
            ::_exit(0); // the step was never reached
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == stoppedAtStep) << step;

        const auto found = opened();
        if (found == baseline.oldTree)
            ++foundOld;
        else if (found == baseline.newTree)
            ++foundNew;
        else
            ADD_FAILURE() << "after a crash at " << step << " the document is neither version:\n"
                          << QJTreeSnapshot::listing(found).toStdString();

        ASSERT_TRUE(save(steps(), m_new)) << step;
        EXPECT_EQ(QJTreeSnapshot::take(m_document), baseline.newTree) << step;
        EXPECT_EQ(besideDocument(m_document), cleanlyBeside(m_document)) << step;
    }
    // Both outcomes occur: the swap lies between the first and the last step.
    EXPECT_GT(foundOld, 0);
    EXPECT_GT(foundNew, 0);
}

TEST_F(DocumentFault, FullDiskAtEveryStepFailsCleanly)
{
    prepare();
    const auto oldTree = QJTreeSnapshot::take(m_document);
    const auto counting = steps();
    ASSERT_TRUE(save(counting, m_new));
    const auto newTree = QJTreeSnapshot::take(m_document);
    const QStringList trail = counting->trail();

    int failed = 0;
    for (int k = 1; k <= counting->count(); ++k) {
        const std::string step =
            QString(u"step %1 (%2)"_s).arg(k).arg(trail.value(k - 1)).toStdString();
        prepare();
        const int descriptors = openDescriptors();
        QString error;
        if (!save(steps(FaultSteps::Fault::NoSpace, k), m_new, &error)) {
            ++failed;
            EXPECT_FALSE(error.isEmpty()) << step;
            EXPECT_EQ(QJTreeSnapshot::take(m_document), oldTree) << step;
        } else {
            // Past the swap the new document is in place: cleaning up after it
            // may fail without undoing the save.
            EXPECT_EQ(QJTreeSnapshot::take(m_document), newTree) << step;
        }
        EXPECT_EQ(openDescriptors(), descriptors) << "no descriptor left open at " << step;

        ASSERT_TRUE(save(steps(), m_new)) << step;
        EXPECT_EQ(QJTreeSnapshot::take(m_document), newTree) << step;
        EXPECT_EQ(besideDocument(m_document), cleanlyBeside(m_document)) << step;
    }
    EXPECT_GT(failed, counting->count() / 2);
}

// The same through the host's whole save: the framework's stores make the
// pages' containers and the writer writes them. The new content carries the
// stores' logs, stamped with the time of the save, so the tree a stopped save
// meant to write is rebuilt from what it recorded on its way.
class SiteDocumentFault : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        m_pristine = m_folder.filePath(u"pristine/Site.cairnssite"_s);
        m_document = m_folder.filePath(u"documents/Site.cairnssite"_s);
        ASSERT_TRUE(QDir().mkpath(m_folder.filePath(u"pristine"_s)));
        ASSERT_TRUE(QJSiteFixture::save(m_pristine));
        m_oldTree = QJTreeSnapshot::take(m_pristine);
    }

    // A fresh folder holding the old document only.
    void prepare()
    {
        QDir(QFileInfo(m_document).absolutePath()).removeRecursively();
        ASSERT_TRUE(QJTreeSnapshot::copy(m_pristine, m_document));
    }

    // The new version, built and never saved: a changed page, a page gone and
    // a page added.
    bool buildNew(QJSiteDocument &document)
    {
        return QJSiteFixture::build(document, m_folder.filePath(u"unsaved-%1.cairnssite"_s.arg(++m_built)),
                                    {{u"1"_s, u"Home"_s, {u"Changed"_s}},
                                     {u"3"_s, u"Contact"_s, {u"Write to us"_s, u"Or call"_s}}});
    }

    // Saves `document` over the document in a child that ends at step `at`
    // (never, for 0). Answers the child's exit status (128 + signal when
    // killed) and what the save set out to write.
    int saveInChild(QJSiteDocument &document, int at, Intended *intended)
    {
        int channel[2];
        if (::pipe(channel) != 0)
            return -1;
        const pid_t child = ::fork();
        if (child < 0)
            return -1;
        if (child == 0) {
            ::close(channel[0]);
            // A child stuck on a lock another thread held at the fork ends.
            ::alarm(60);
            const int fd = channel[1];
            document.setFileSteps(std::make_shared<FaultSteps>(
                FaultSteps::Fault::Exit, at, false,
                [fd](char kind, const QString &path, const QByteArray &bytes) { sendRecord(fd, kind, path, bytes); }));
            ::_exit(document.save(m_document) ? 0 : 1);
        }
        ::close(channel[1]);
        const QByteArray stream = readAll(channel[0]);
        ::close(channel[0]);
        int status = 0;
        if (::waitpid(child, &status, 0) != child)
            return -1;
        *intended = rebuild(stream, m_document);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    static QStringList pageIds(const QJSiteDocument &document)
    {
        QStringList ids;
        for (const auto &page : document.pages())
            ids << page.entry.id;
        return ids;
    }

    QTemporaryDir m_folder;
    QString m_pristine;
    QString m_document;
    QMap<QString, QByteArray> m_oldTree;
    int m_built = 0;
};

TEST_F(SiteDocumentFault, CrashAtEveryStepOfAFullSaveLeavesTheOldOrTheNewDocument)
{
    QJSiteDocument changed(QJSiteFixture::loader());
    ASSERT_TRUE(buildNew(changed));
    prepare();
    Intended full;
    ASSERT_EQ(saveInChild(changed, 0, &full), 0);
    ASSERT_TRUE(full.whole());
    ASSERT_EQ(QJTreeSnapshot::take(m_document), full.tree) << "the recording is what a save writes";
    ASSERT_TRUE(full.tree.contains(u"pages/3/filling.plist"_s)) << QJTreeSnapshot::listing(full.tree).toStdString();
    RecordProperty("steps", int(full.trail.size()));

    int foundOld = 0;
    int foundNew = 0;
    for (int k = 1; k <= full.trail.size(); ++k) {
        const std::string step =
            QString(u"step %1 of %2 (%3)"_s).arg(k).arg(full.trail.size()).arg(full.trail.value(k - 1)).toStdString();
        prepare();
        Intended intended;
        ASSERT_EQ(saveInChild(changed, k, &intended), stoppedAtStep) << step;

        QJSiteDocument reopened(QJSiteFixture::loader());
        reopened.setFileSteps(std::make_shared<FaultSteps>(FaultSteps::Fault::None, 0, false));
        ASSERT_TRUE(reopened.open(m_document)) << step << ": " << reopened.errorString().toStdString();
        const auto found = QJTreeSnapshot::take(m_document);
        if (found == m_oldTree) {
            ++foundOld;
            EXPECT_EQ(pageIds(reopened), (QStringList{u"1"_s, u"2"_s})) << step;
        } else if (intended.whole() && found == intended.tree) {
            ++foundNew;
            EXPECT_EQ(pageIds(reopened), (QStringList{u"1"_s, u"3"_s})) << step;
        } else {
            ADD_FAILURE() << "after a crash at " << step << " the document is neither version:\n"
                          << QJTreeSnapshot::listing(found).toStdString();
        }
        ASSERT_TRUE(reopened.save()) << step << ": " << reopened.errorString().toStdString();
        EXPECT_EQ(besideDocument(m_document), cleanlyBeside(m_document)) << step;
    }
    EXPECT_GT(foundOld, 0);
    EXPECT_GT(foundNew, 0);
}

TEST_F(SiteDocumentFault, FullDiskAtEveryStepOfAFullSaveKeepsTheOldDocument)
{
    int steps = 0;
    {
        QJSiteDocument changed(QJSiteFixture::loader());
        ASSERT_TRUE(buildNew(changed));
        prepare();
        const auto counting = std::make_shared<FaultSteps>(FaultSteps::Fault::None, 0, false);
        changed.setFileSteps(counting);
        ASSERT_TRUE(changed.save(m_document)) << changed.errorString().toStdString();
        steps = counting->count();
    }
    ASSERT_GT(steps, 20);

    for (int k = 1; k <= steps; ++k) {
        prepare();
        QJSiteDocument changed(QJSiteFixture::loader());
        ASSERT_TRUE(buildNew(changed));
        QByteArray stream;
        const auto failing = std::make_shared<FaultSteps>(
            FaultSteps::Fault::NoSpace, k, false,
            [&stream](char kind, const QString &path, const QByteArray &bytes) {
                stream += encodeRecord(kind, path, bytes);
            });
        changed.setFileSteps(failing);
        const bool saved = changed.save(m_document);
        const Intended intended = rebuild(stream, m_document);
        const std::string step = QString(u"step %1 (%2)"_s).arg(k).arg(intended.trail.value(k - 1)).toStdString();
        if (!saved) {
            EXPECT_TRUE(changed.errorString().contains(u"No space"_s)) << step << ": "
                                                                      << changed.errorString().toStdString();
            EXPECT_EQ(QJTreeSnapshot::take(m_document), m_oldTree) << step;
        } else {
            EXPECT_EQ(QJTreeSnapshot::take(m_document), intended.tree) << step;
        }
        changed.setFileSteps(std::make_shared<FaultSteps>(FaultSteps::Fault::None, 0, false));
        ASSERT_TRUE(changed.save(m_document)) << step << ": " << changed.errorString().toStdString();
        EXPECT_EQ(besideDocument(m_document), cleanlyBeside(m_document)) << step;
    }
}

} // namespace
