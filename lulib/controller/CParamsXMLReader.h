#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QList>
#include <QXmlStreamReader>

class QIODevice;

namespace lulib {

class ILuController;

// Reads a "lulib_params" document into a controller. The whole document is
// parsed first; only a document read without error resets the controller's
// parameters to their defaults and applies what it holds, so a broken file
// never leaves a half-loaded set behind.
class CParamsXMLReader : public QXmlStreamReader
{
public:
    explicit CParamsXMLReader(ILuController* controller);

    // True when the document had no error and its root was accepted. A
    // document beyond the bounds of XmlDocumentLimits.h is refused.
    bool Read(QIODevice* device);
    // The same for a document already read (ReadXmlFile, ReadXmlDocument).
    bool Read(const QByteArray& document);

    // Opens the file and reads it; false when it cannot be opened or read,
    // and for anything but a regular file of at most kMaxXmlFileBytes.
    static bool LoadFromFile(ILuController* controller, const QString& fileName);

private:
    struct TriggerInputEntry
    {
        int index = 0;
        quint32 mode = 0;
        double delayTime = 0.0;
        double onTime = 0.0;
        double offTime = 0.0;
    };
    struct CurrentOutputEntry
    {
        int channel = 0;
        double current = 0.0;
        int triggerIndex = 0;
    };
    struct VoltageOutputEntry
    {
        int supply = 0;
        double voltage = 0.0;
        bool autosense = false;
    };
    // What the document holds, in document order.
    struct StagedParams
    {
        bool hasRunningMode = false;
        quint32 runningMode = 0;
        bool hasTriggerEdge = false;
        quint32 triggerEdge = 0;
        QList<TriggerInputEntry> triggerInputs;
        QList<CurrentOutputEntry> currentOutputs;
        QList<VoltageOutputEntry> voltageOutputs;
    };

    void ReadRoot();
    void ReadTiming();
    void ReadTriggerInput();
    void ReadPhysOutput();
    void ReadCurrentOutput();
    void ReadVoltageOutput();
    int ReadInteger();
    double ReadNumber();
    void Apply();

    ILuController* m_controller;
    StagedParams m_staged;
    // The document as read and bounded; the parser reads it from here.
    QBuffer m_buffer;
};

} // namespace lulib
