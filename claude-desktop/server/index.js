#!/usr/bin/env node
// Brimlet's extension for Claude Desktop: a Model Context Protocol server on standard input and
// output (one JSON-RPC message per line) whose tools call the Brimlet gateway on this computer.
// The gateway's port and token come from the discovery file Brimlet writes while it runs.
'use strict';

const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');

const PROTOCOL_VERSION = '2024-11-05';
const REQUEST_TIMEOUT_MS = 35000;

function discoveryFilePath() {
  if (process.env.BRIMLET_BRIDGE_FILE)
    return process.env.BRIMLET_BRIDGE_FILE;
  const dataHome = process.env.XDG_DATA_HOME || path.join(os.homedir(), '.local', 'share');
  if (process.platform === 'darwin')
    return path.join(os.homedir(), 'Library', 'Application Support', 'Brimlet', 'claude-bridge.json');
  return path.join(dataHome, 'Brimlet', 'claude-bridge.json');
}

function readSession() {
  let session;
  try {
    session = JSON.parse(fs.readFileSync(discoveryFilePath(), 'utf8'));
  } catch (error) {
    throw new Error('Brimlet is not running (no discovery file). Start Brimlet and try again.');
  }
  if (typeof session.port !== 'number' || typeof session.token !== 'string')
    throw new Error('Brimlet\'s discovery file is damaged. Restart Brimlet and try again.');
  return session;
}

// One request to the gateway; only ever on the loopback address.
function callGateway(method, route, body) {
  const session = readSession();
  const payload = body === undefined ? undefined : Buffer.from(JSON.stringify(body), 'utf8');
  return new Promise((resolve, reject) => {
    const request = http.request({
      host: '127.0.0.1',
      port: session.port,
      method,
      path: route,
      timeout: REQUEST_TIMEOUT_MS,
      headers: Object.assign(
        { authorization: 'Bearer ' + session.token },
        payload ? { 'content-type': 'application/json', 'content-length': payload.length } : {}),
    }, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => {
        const text = Buffer.concat(chunks).toString('utf8');
        let json = {};
        try { json = JSON.parse(text); } catch (error) { json = { error: text }; }
        if (response.statusCode === 200)
          resolve(json);
        else
          reject(new Error(json.error || ('Brimlet answered ' + response.statusCode)));
      });
    });
    request.on('timeout', () => request.destroy(new Error('Brimlet did not answer in time.')));
    request.on('error', (error) => reject(new Error('Cannot reach Brimlet: ' + error.message)));
    if (payload)
      request.write(payload);
    request.end();
  });
}

const tools = [
  {
    name: 'get_miniapp_spec',
    description: 'Read this first: how Brimlet mini-apps are made (the package folder, manifest.json, ' +
      'the entry page and the window.Ravlo bridge).',
    inputSchema: { type: 'object', properties: {} },
    run: async () => (await callGateway('GET', '/v1/spec')).markdown || '',
  },
  {
    name: 'list_mini_apps',
    description: 'The mini-apps installed in Brimlet, with their ids, names, versions and permissions.',
    inputSchema: { type: 'object', properties: {} },
    run: async () => JSON.stringify((await callGateway('GET', '/v1/apps')).apps || [], null, 2),
  },
  {
    name: 'install_mini_app',
    description: 'Proposes a mini-app package for installation. `path` is the absolute path of the ' +
      'package folder (the one holding manifest.json). The user confirms Install in Brimlet\'s Apps screen.',
    inputSchema: {
      type: 'object',
      properties: { path: { type: 'string', description: 'Absolute path of the package folder' } },
      required: ['path'],
    },
    run: async (args) => JSON.stringify(await callGateway('POST', '/v1/install/propose', { path: String(args.path || '') })),
  },
  {
    name: 'open_mini_app',
    description: 'Opens an installed mini-app in the Brimlet island.',
    inputSchema: {
      type: 'object',
      properties: { id: { type: 'string', description: 'The app\'s id from list_mini_apps' } },
      required: ['id'],
    },
    run: async (args) => JSON.stringify(await callGateway('POST', '/v1/apps/open', { id: String(args.id || '') })),
  },
];

function reply(id, result) {
  process.stdout.write(JSON.stringify({ jsonrpc: '2.0', id, result }) + '\n');
}

function replyError(id, code, message) {
  process.stdout.write(JSON.stringify({ jsonrpc: '2.0', id, error: { code, message } }) + '\n');
}

async function handle(message) {
  const { id, method, params } = message;
  const isRequest = id !== undefined && id !== null;
  switch (method) {
  case 'initialize':
    return reply(id, {
      protocolVersion: (params && params.protocolVersion) || PROTOCOL_VERSION,
      capabilities: { tools: {} },
      serverInfo: { name: 'brimlet-mcp', version: '0.1.0' },
    });
  case 'ping':
    return reply(id, {});
  case 'tools/list':
    return reply(id, { tools: tools.map(({ name, description, inputSchema }) => ({ name, description, inputSchema })) });
  case 'tools/call': {
    const tool = tools.find((t) => t.name === (params && params.name));
    if (!tool)
      return replyError(id, -32602, 'Unknown tool: ' + (params && params.name));
    try {
      const text = await tool.run((params && params.arguments) || {});
      return reply(id, { content: [{ type: 'text', text }] });
    } catch (error) {
      return reply(id, { content: [{ type: 'text', text: error.message }], isError: true });
    }
  }
  default:
    if (isRequest)
      replyError(id, -32601, 'Method not found: ' + method);
  }
}

let buffered = '';
process.stdin.setEncoding('utf8');
process.stdin.on('data', (chunk) => {
  buffered += chunk;
  let newline;
  while ((newline = buffered.indexOf('\n')) >= 0) {
    const line = buffered.slice(0, newline).trim();
    buffered = buffered.slice(newline + 1);
    if (!line)
      continue;
    let message;
    try {
      message = JSON.parse(line);
    } catch (error) {
      replyError(null, -32700, 'Parse error');
      continue;
    }
    handle(message).catch((error) => replyError(message.id, -32603, error.message));
  }
});
