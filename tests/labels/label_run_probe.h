#pragma once
// A label run driven directly by a test: its messages are recorded instead of shown.

#include "labels/label_run.h"

#include <vector>

struct ShownMessage {
    QString text;
    int fontSize;
    bool sound;
};

class ProbeRun : public labels::TExecucaoEtiqueta {
public:
    explicit ProbeRun(const labels::TEtiqueta& etq = labels::TEtiqueta(), bool interna = false)
        : TExecucaoEtiqueta(etq, interna) {}
    void MostraMensagem() override {
        messages.push_back({mensagemSincronizada, tamanhoFonteMsg, disparaSomErro});
    }
    std::vector<ShownMessage> messages;
};
