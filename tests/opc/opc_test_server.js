// OPC UA server for the opc/ua client tests: node opc_test_server.js <port>
// Variables live in the server's own namespace (index 1), with string identifiers:
//   Linha01.Dados01 .. Linha01.Dados32  String data tags
//   Linha01.DTR, Linha01.DSR            String handshake tags
// Prints "READY <port>" once listening and exits when stdin closes.
"use strict";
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
    const folder = namespace.addFolder(addressSpace.rootFolder.objects, { browseName: "Linha01" });
    const names = ["Linha01.DTR", "Linha01.DSR"];
    for (let i = 1; i <= 32; ++i)
        names.push("Linha01.Dados" + String(i).padStart(2, "0"));
    for (const name of names) {
        const variable = namespace.addVariable({
            componentOf: folder,
            nodeId: "s=" + name,
            browseName: name,
            dataType: "String",
            accessLevel: "CurrentRead | CurrentWrite",
            userAccessLevel: "CurrentRead | CurrentWrite",
        });
        variable.setValueFromSource(new Variant({ dataType: DataType.String, value: "" }));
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
    process.stdin.on("end", stop);
    process.stdin.on("close", stop);
    process.stdin.resume();
}

main().catch((err) => {
    console.error(err);
    process.exit(1);
});
