// A line controller's tags on OPC UA, for the tests and the demo:
//   node opc_test_server.js <port> [line prefix ...]        (prefix: Linha01 when none is given)
// Variables live in the server's own namespace (index 1), with string identifiers, per prefix P:
//   P.DTR, P.DSR                  String handshake tags, "" at first
//   P.Dados[0] .. P.Dados[31]     the controller's data tags: any scalar (a character code as a
//                                 number, or a text), empty at first
//   P.Dados01 .. P.Dados32        String tags for the client's own tests
//   P.Sinal (Boolean), P.Numero (Int32)   handshake tags as some controllers keep them
// Prints "READY <port> ns=<index>" once listening; exits when its input pipe closes or on SIGTERM.
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const {
    OPCUAServer,
    OPCUACertificateManager,
    Variant,
    DataType,
    MessageSecurityMode,
    SecurityPolicy,
} = require("node-opcua");

const port = Number(process.argv[2]);
if (!Number.isInteger(port) || port <= 0 || port > 65535) {
    console.error("usage: node opc_test_server.js <port>");
    process.exit(2);
}

async function main() {
    const pkiRoot = path.join(os.tmpdir(), "station-opc-test-pki");
    const serverCertificateManager = new OPCUACertificateManager({ rootFolder: pkiRoot, automaticallyAcceptUnknownCertificate: true });
    const server = new OPCUAServer({
        port,
        serverCertificateManager,
        securityModes: [MessageSecurityMode.None],
        securityPolicies: [SecurityPolicy.None],
        allowAnonymous: true,
    });
    await server.initialize();

    const addressSpace = server.engine.addressSpace;
    const namespace = addressSpace.getOwnNamespace();
    const prefixes = process.argv.length > 3 ? process.argv.slice(3) : ["Linha01"];
    const addTag = (folder, name, dataType, value) => {
        const variable = namespace.addVariable({
            componentOf: folder,
            nodeId: "s=" + name,
            browseName: name,
            dataType,
            accessLevel: "CurrentRead | CurrentWrite",
            userAccessLevel: "CurrentRead | CurrentWrite",
        });
        variable.setValueFromSource(value);
    };
    for (const prefix of prefixes) {
        const folder = namespace.addFolder(addressSpace.rootFolder.objects, { browseName: prefix });
        const empty = new Variant({ dataType: DataType.String, value: "" });
        addTag(folder, prefix + ".DTR", "String", empty);
        addTag(folder, prefix + ".DSR", "String", empty);
        for (let i = 0; i < 32; ++i)
            addTag(folder, prefix + ".Dados[" + i + "]", "BaseDataType", new Variant({ dataType: DataType.Null }));
        for (let i = 1; i <= 32; ++i)
            addTag(folder, prefix + ".Dados" + String(i).padStart(2, "0"), "String", empty);
        addTag(folder, prefix + ".Sinal", "Boolean", new Variant({ dataType: DataType.Boolean, value: false }));
        addTag(folder, prefix + ".Numero", "Int32", new Variant({ dataType: DataType.Int32, value: 0 }));
    }

    await server.start();
    process.stdout.write("READY " + port + " ns=" + namespace.index + "\n");

    const stop = async () => {
        try {
            await server.shutdown(0);
        } finally {
            process.exit(0);
        }
    };
    process.on("SIGTERM", stop);
    process.on("SIGINT", stop);
    // A test holds a pipe to the server and closes it to stop it; a script starts it in the
    // background (input from /dev/null) and stops it with a signal.
    if (fs.fstatSync(0).isFIFO()) {
        process.stdin.on("end", stop);
        process.stdin.on("close", stop);
        process.stdin.resume();
    }
}

main().catch((err) => {
    console.error(err);
    process.exit(1);
});
