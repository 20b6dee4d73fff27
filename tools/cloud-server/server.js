// Starts the hosted game services: the server on loopback over the PostgreSQL database named in
// the state folder's settings, with the game's Cloud Code, then makes sure of the classes and the
// unique indexes the conditional writes rely on. Secrets come from the state file, never argv.
'use strict';
const fs = require('fs');
const path = require('path');
const express = require('express');
const { ParseServer } = require('parse-server');

const stateDir = process.env.CANOPY_CLOUD_STATE;
if (!stateDir) {
  console.error('cloud-server: CANOPY_CLOUD_STATE is not set');
  process.exit(2);
}
const keys = JSON.parse(fs.readFileSync(path.join(stateDir, 'keys.json'), 'utf8'));

const mount = '/parse';
const serverURL = `http://127.0.0.1:${keys.port}${mount}`;

// Only the game's functions write; clients read what their access lists allow.
const readOnly = {
  get: { requiresAuthentication: true },
  find: { requiresAuthentication: true },
  count: { requiresAuthentication: true },
  create: {},
  update: {},
  delete: {},
  addField: {},
  protectedFields: {},
};
const hidden = { ...readOnly, get: {}, find: {}, count: {} };

const classes = [
  {
    className: 'SaveVersion',
    fields: {
      ownerId: { type: 'String' }, name: { type: 'String' }, revision: { type: 'Number' },
      data: { type: 'String' }, playedMs: { type: 'Number' }, description: { type: 'String' },
      modifiedMs: { type: 'Number' },
    },
    classLevelPermissions: readOnly,
    unique: ['ownerId', 'name', 'revision'],
    indexes: { savesByOwner: { ownerId: 1, name: 1, revision: -1 } },
  },
  {
    className: 'SaveConflict',
    fields: {
      ownerId: { type: 'String' }, name: { type: 'String' }, data: { type: 'String' },
      playedMs: { type: 'Number' }, description: { type: 'String' }, modifiedMs: { type: 'Number' },
    },
    classLevelPermissions: hidden,
    indexes: { conflictsByOwner: { ownerId: 1, name: 1 } },
  },
  {
    className: 'Score',
    fields: {
      ownerId: { type: 'String' }, board: { type: 'String' }, best: { type: 'Number' },
      modifiedMs: { type: 'Number' },
    },
    classLevelPermissions: readOnly,
    unique: ['ownerId', 'board'],
    indexes: { scoresByBoard: { board: 1, best: -1 } },
  },
  {
    className: 'Achievement',
    fields: {
      ownerId: { type: 'String' }, achievement: { type: 'String' }, progress: { type: 'Number' },
      unlockedMs: { type: 'Number' },
    },
    classLevelPermissions: readOnly,
    unique: ['ownerId', 'achievement'],
  },
];

async function prepareSchema(server) {
  const Parse = require('parse/node');
  const config = require('parse-server/lib/Config').get(keys.appId, mount);
  const schema = await config.database.loadSchema({ clearCache: true });
  for (const c of classes) {
    let existing = null;
    try {
      existing = await schema.getOneSchema(c.className, true);
    } catch (e) {
      existing = null;
    }
    if (!existing) {
      await schema.addClassIfNotExists(c.className, c.fields, c.classLevelPermissions, c.indexes || {});
    } else {
      await schema.setPermissions(c.className, c.classLevelPermissions, existing.fields);
    }
    if (c.unique) {
      const s = await config.database.loadSchema({ clearCache: true });
      const full = await s.getOneSchema(c.className, true);
      await config.database.adapter.ensureUniqueness(c.className, full, c.unique.slice());
    }
  }
  void Parse;
  void server;
}

// Request bodies are read here first: one larger than the upload limit is refused with 413, one
// nesting deeper than the game ever sends (a hostile body would overflow the server's recursive
// walks of it) or not JSON with 400, before the server sees them.
const maxBodyBytes = 6 * 1024 * 1024;
const maxDepth = 64;

function tooDeep(text) {
  let depth = 0, inString = false;
  for (let i = 0; i < text.length; ++i) {
    const c = text.charCodeAt(i);
    if (inString) {
      if (c === 92) ++i; // backslash
      else if (c === 34) inString = false;
    } else if (c === 34) inString = true;
    else if (c === 91 || c === 123) { if (++depth > maxDepth) return true; }
    else if (c === 93 || c === 125) --depth;
  }
  return false;
}

function readBody(req, res, next) {
  if (req.method === 'GET' || req.method === 'HEAD' || req.method === 'OPTIONS') return next();
  const chunks = [];
  let size = 0, refused = false;
  req.on('data', chunk => {
    if (refused) return;
    size += chunk.length;
    if (size > maxBodyBytes) {
      refused = true;
      res.status(413).json({ code: 130, error: `a request body holds at most ${maxBodyBytes} bytes` });
      req.destroy();
      return;
    }
    chunks.push(chunk);
  });
  req.on('end', () => {
    if (refused) return;
    const text = Buffer.concat(chunks).toString('utf8');
    if (text.length === 0) return next();
    if (tooDeep(text))
      return res.status(400).json({ code: 107, error: `the body nests deeper than ${maxDepth} levels` });
    try {
      req.body = JSON.parse(text);
    } catch (e) {
      return res.status(400).json({ code: 107, error: 'the body is not JSON' });
    }
    req._body = true; // the server's own body reader takes it as read
    next();
  });
}

async function main() {
  const app = express();
  const server = new ParseServer({
    databaseURI: keys.databaseURI,
    appId: keys.appId,
    masterKey: keys.masterKey,
    masterKeyIps: ['127.0.0.1', '::1'],
    serverURL,
    cloud: path.join(__dirname, 'cloud', 'main.js'),
    maxUploadSize: '6mb',
    allowClientClassCreation: false,
    enableAnonymousUsers: true,
    logLevel: 'error',
    logsFolder: path.join(stateDir, 'logs'),
    silent: true,
  });
  await server.start();
  app.use(mount, readBody, server.app);
  await prepareSchema(server);
  const http = app.listen(keys.port, '127.0.0.1', () => {
    fs.writeFileSync(path.join(stateDir, 'ready'), `${process.pid}\n`);
    console.log(`cloud-server: listening at ${serverURL}`);
  });
  const stop = () => {
    http.close();
    server.handleShutdown().finally(() => process.exit(0));
    setTimeout(() => process.exit(0), 3000).unref();
  };
  process.on('SIGTERM', stop);
  process.on('SIGINT', stop);
}

main().catch(e => {
  console.error('cloud-server: cannot start:', e && e.message ? e.message : e);
  process.exit(1);
});
