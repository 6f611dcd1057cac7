#pragma once
// The module's languages. The dispatcher switches every window of the module between Portuguese
// (the texts as written), Spanish and English; the grid localizer holds the grid texts an
// installation may override in "traducaodevexpress.ini" beside the host program.

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>

class QTranslator;

namespace shell {

class TLanguageDispatcher {
public:
    TLanguageDispatcher();
    ~TLanguageDispatcher();
    TLanguageDispatcher(const TLanguageDispatcher&) = delete;
    TLanguageDispatcher& operator=(const TLanguageDispatcher&) = delete;

    // "Portuguese", "Spanish", "English": language n is at index n - 1.
    static const QStringList& languages();
    int activeLanguage() const { return m_active; }
    // Makes language n (1-based) the one the module's windows show; a number outside the list
    // selects the first. Open windows are retranslated by Qt's language-change event.
    void setActiveLanguage(int language);

private:
    int m_active = 1;
    std::unique_ptr<QTranslator> m_translator;
};

class TGridLocalizer {
public:
    // Loads an INI file whose sections are languages, in the file's order. False when it cannot be
    // read (the built-in texts stay).
    bool loadFromFile(const QString& path);
    QStringList languages() const;
    // Index into languages(), counted from 0.
    void setLanguageIndex(int index) { m_languageIndex = index; }
    void setActive(bool active) { m_active = active; }
    bool active() const { return m_active; }
    // The text of an entry in the selected language, or the built-in text.
    QString text(const QString& name, const QString& builtIn) const;

private:
    QList<std::pair<QString, QHash<QString, QString>>> m_sections;
    int m_languageIndex = 0;
    bool m_active = false;
};

} // namespace shell
