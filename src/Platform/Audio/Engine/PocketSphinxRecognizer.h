#pragma once

#include "Platform/Audio/SpeechRecognizer.h"

#include <memory>

// The speech recogniser on PocketSphinx, over one installed model.
class PocketSphinxRecognizer : public SpeechRecognizer
{
public:
    // Null when the model does not load.
    static std::unique_ptr<PocketSphinxRecognizer> load(const SpeechModel &model);
    ~PocketSphinxRecognizer() override;

    QString localeId() const override;
    bool beginUtterance() override;
    bool process(QByteArrayView samples) override;
    QString hypothesis() const override;
    bool inSpeech() const override;
    std::optional<QString> endUtterance() override;

private:
    struct Private;
    explicit PocketSphinxRecognizer(std::unique_ptr<Private> d);
    std::unique_ptr<Private> d;
};
