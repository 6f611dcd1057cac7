/*
 * Switches the application's translator and looks up overridden grid texts. The two classes share
 * nothing. The dispatcher owns at most one installed QTranslator and takes it out of the
 * application before destroying it. The localizer is filled once from a file, and its text() then
 * reads the section picked by index, falling back to the caller's own text.
 */
#include "module/translation.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <QTranslator>

namespace shell {

TLanguageDispatcher::TLanguageDispatcher() = default;

TLanguageDispatcher::~TLanguageDispatcher() {
    if (m_translator)
        QCoreApplication::removeTranslator(m_translator.get());
}

const QStringList& TLanguageDispatcher::languages() {
    static const QStringList names{QStringLiteral("Portuguese"), QStringLiteral("Spanish"),
                                   QStringLiteral("English")};
    return names;
}

void TLanguageDispatcher::setActiveLanguage(int language) {
    if (language < 1 || language > languages().size())
        language = 1;
    if (m_translator) {
        QCoreApplication::removeTranslator(m_translator.get());
        m_translator.reset();
    }
    // Recorded before the file is loaded, so activeLanguage() gives the chosen number even when
    // the load fails and the windows show the source texts.
    m_active = language;
    if (language == 1)
        return; // the source texts are Portuguese
    // Indexed by language - 1, in the order of languages(): language 3 takes files[2]. The first
    // slot is null and is not reached, because language 1 has returned above.
    static const char* const files[] = {nullptr, ":/i18n/station_es.qm", ":/i18n/station_en.qm"};
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QString::fromLatin1(files[language - 1])))
        return;
    QCoreApplication::installTranslator(translator.get());
    m_translator = std::move(translator);
}

bool TGridLocalizer::loadFromFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    // Read by hand: the order of the sections is the order of the languages, which QSettings does
    // not keep.
    m_sections.clear();
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            m_sections.append({line.mid(1, line.size() - 2).trimmed(), {}});
            continue;
        }
        const int equals = line.indexOf(QLatin1Char('='));
        // Entries before the first section header and lines with no name before the sign are
        // skipped. Only the first equals sign splits, so "A=b=c" stores "b=c" under "A"; a
        // repeated name keeps its last value.
        if (equals > 0 && !m_sections.isEmpty())
            m_sections.last().second.insert(line.left(equals).trimmed(), line.mid(equals + 1));
    }
    return true;
}

QStringList TGridLocalizer::languages() const {
    QStringList names;
    for (const auto& section : m_sections)
        names << section.first;
    return names;
}

QString TGridLocalizer::text(const QString& name, const QString& builtIn) const {
    // The index is checked here rather than when it is set, since loading another file can change
    // the number of sections.
    if (!m_active || m_languageIndex < 0 || m_languageIndex >= m_sections.size())
        return builtIn;
    return m_sections.at(m_languageIndex).second.value(name, builtIn);
}

} // namespace shell
