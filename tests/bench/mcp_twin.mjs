// A twin of Quorvel's MCP server on the public TypeScript SDK's low-level server, for the speed
// comparison of mcp_twin.bench.cpp: the same listing (read from a file the bench writes from
// Quorvel's own answer), and every call answered with an error result, as a call for a page that is
// not kept is.
//   node mcp_twin.mjs socket <path> <listing.json>   serves each connection on a Unix socket
//   node mcp_twin.mjs stdio <listing.json>           serves standard input and output
import { readFileSync } from 'node:fs';
import net from 'node:net';

const sdk = new URL('../mcp/node_modules/@modelcontextprotocol/sdk/dist/esm/', import.meta.url);
const { Server } = await import(new URL('server/index.js', sdk));
const { StdioServerTransport } = await import(new URL('server/stdio.js', sdk));
const { ListToolsRequestSchema, CallToolRequestSchema } = await import(new URL('types.js', sdk));

const [mode, ...rest] = process.argv.slice(2);
const listing = JSON.parse(readFileSync(mode === 'socket' ? rest[1] : rest[0], 'utf8'));

function twin() {
  const server = new Server({ name: 'twin', version: '1.0.0' }, { capabilities: { tools: {} } });
  server.setRequestHandler(ListToolsRequestSchema, async () => listing);
  server.setRequestHandler(CallToolRequestSchema, async (request) => ({
    content: [{ type: 'text', text: `No page is kept under the id ${JSON.stringify(request.params.arguments?.pageId)}.` }],
    isError: true,
  }));
  return server;
}

if (mode === 'socket') {
  net.createServer((socket) => twin().connect(new StdioServerTransport(socket, socket)))
    .listen(rest[0], () => process.stdout.write('ready\n'));
} else {
  await twin().connect(new StdioServerTransport());
}
