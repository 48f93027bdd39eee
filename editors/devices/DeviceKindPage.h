#pragma once
// One page of the device dialog's notebook: what a kind shows, how it is
// filled from a device, and the values (with their checks) it hands to the
// apply. The gas-pipe kinds, which the dialog does not edit, get a plain
// one that checks and writes nothing of the kind.
#include <QString>
#include <QWidget>

#include <memory>

class IDeviceKindValues;
class IMessageService;
class TDevice;

class TDeviceKindPage : public QWidget {
    Q_OBJECT
public:
    // Kind 0: the page for a device the chosen pipe does not take.
    explicit TDeviceKindPage(int kind, QWidget* parent = nullptr);
    int Kind() const { return m_kind; }
    // The caption of the page ("Задвижка", ...).
    virtual QString Caption() const;

    // From an existing device, and back to the designed contents for a new one.
    virtual void Load(const TDevice& device) { }
    virtual void Clear() { }
    // The page's values as they stand; null when the kind has none. Valid
    // until the page changes.
    virtual const IDeviceKindValues* Values() { return nullptr; }
    // The model text comes from the page's own choice (pumps, reducers): the
    // dialog's model field is then read-only.
    virtual bool ModelFromPage() const { return false; }
    // What the dialog's read-only model field then shows.
    virtual QString PageModel() const { return QString(); }
    // The dialog's "&Выбрать": the page's own choice of a model.
    virtual void Choose() { }

    // The boxes of the dialog's document, handed on to the catalogues the
    // page opens; null when the dialog has no document.
    IMessageService* Messages = nullptr;

Q_SIGNALS:
    // A model was chosen on the page: the dialog shows it.
    void ModelChosen();

private:
    int m_kind;
};

// The page of every kind code 0..10 (kinds 1 to 10 in the notebook at kind
// - 1, the unsupported page last).
std::unique_ptr<TDeviceKindPage> CreateDeviceKindPage(int kind, QWidget* parent = nullptr);
