// The studio dashboard's page logic: login, the games table, the settings form with its chips,
// picture uploads, the game's history with restores, removed games, the preview of the scripts'
// replies and the change log by filter and page. The server validates every change and refuses
// one based on a stale version; this page shows its messages beside the fields, warns before
// unsaved edits are left and asks before a change stops revenue or replaces a picture.
"use strict";

const api = "/studio/api/";
const settingsFields = ["adsVisibility", "delayInAds", "disableAdsVersions", "bigAd", "smallAd", "moregamesAd",
  "featureAd", "exitAd", "adsNetworkPriority"];
let csrf = "";
let state = null;
let selected = null;  // sno of the settings row being edited
let chips = [];       // moregamesAd being edited
let baseVersion = 0;  // the version of the selected game the editor's values come from
let logOffset = 0;
const logPage = 20;

const $ = (id) => document.getElementById(id);

function element(tag, attributes = {}, ...children) {
  const node = document.createElement(tag);
  for (const [key, value] of Object.entries(attributes)) {
    if (key === "class") node.className = value;
    else if (key === "text") node.textContent = value;
    else node.setAttribute(key, value);
  }
  for (const child of children) node.append(child);
  return node;
}

function toast(text) {
  const box = $("toast");
  box.textContent = text;
  box.classList.add("shown");
  clearTimeout(toast.timer);
  toast.timer = setTimeout(() => box.classList.remove("shown"), 2500);
}

async function call(method, path, body, contentType = "application/json", version = undefined) {
  const headers = {};
  if (method !== "GET") headers["X-CSRF-Token"] = csrf;
  if (version !== undefined) headers["If-Match"] = `"${version}"`;
  if (body !== undefined) headers["Content-Type"] = contentType;
  const response = await fetch(api + path, {
    method, headers, credentials: "same-origin",
    body: body === undefined ? undefined : (contentType === "application/json" ? JSON.stringify(body) : body),
  });
  let data = {};
  try { data = await response.json(); } catch { data = { error: await response.text().catch(() => "") }; }
  if (response.status === 401 && path !== "login") showLogin();
  return { status: response.status, ok: response.ok, data };
}

function clearErrors(prefix = "error-") {
  document.querySelectorAll(`[id^="${prefix}"]`).forEach((node) => { node.textContent = ""; });
  document.querySelectorAll(".invalid").forEach((node) => node.classList.remove("invalid"));
}

function showErrors(errors, prefix = "error-", inputPrefix = "field-") {
  for (const [field, message] of Object.entries(errors || {})) {
    const box = $(prefix + field);
    if (box) box.textContent = message;
    const input = $(inputPrefix + (field === "moregamesAd" ? "moregames-add" : field));
    if (input) input.classList.add("invalid");
  }
}

function showLogin() {
  $("app-view").hidden = true;
  $("login-view").hidden = false;
  $("who").hidden = true;
  $("logout").hidden = true;
  $("login-token").value = "";
  $("login-token").focus();
}

async function showApp(who) {
  $("login-view").hidden = true;
  $("app-view").hidden = false;
  $("who").textContent = who;
  $("who").hidden = false;
  $("logout").hidden = false;
  await reload();
}

// Reloads everything; unsaved edits of the selected game stay in the form unless `keepEdits`
// is false.
async function reload(keepEdits = true) {
  const editing = keepEdits && state && dirty();
  const answer = await call("GET", "state");
  if (!answer.ok) return;
  state = answer.data;
  if (!state.settings.some((row) => row.sno === selected)) selected = state.settings.length ? state.settings[0].sno : null;
  $("picture-limit").textContent = `${Math.round(state.limits.pictureBytes / 1024 / 1024)} MB and ${state.limits.pictureSide} pixels a side`;
  drawGames();
  if (!editing) drawEditor();
  drawPictures();
  drawArchive();
  await Promise.all([drawHistory(), drawAudit(), drawPreview()]);
}

function versionOf(packageName) { return (state.versions && state.versions[packageName]) || 0; }

async function selectGame(sno) {
  if (sno === selected) return;
  if (dirty() && !confirm(`You have unsaved edits to ${rowOf(selected).packageName}. Leave them?`)) return;
  selected = sno;
  drawGames();
  drawEditor();
  drawPictures();
  await Promise.all([drawHistory(), drawPreview()]);
}

function rowOf(sno) { return state.settings.find((row) => row.sno === sno); }
function gameOf(packageName) { return state.games.find((game) => game.packageName === packageName); }

function drawGames() {
  const body = $("games-table").tBodies[0];
  body.replaceChildren();
  for (const row of state.settings) {
    const game = gameOf(row.packageName);
    const on = row.adsVisibility !== 0;
    const tr = element("tr", { "data-sno": String(row.sno), "data-package": row.packageName },
      element("td", { text: row.packageName }),
      element("td", { text: game ? game.appStoreId : "(not in the games list)" }),
      element("td", {}, element("span", { class: `pill ${on ? "on" : "off"}`, text: on ? "on" : "off" })),
      element("td", { text: `${row.delayInAds} s` }),
      element("td", { text: row.bigAd || "none" }));
    if (row.sno === selected) tr.classList.add("selected");
    tr.addEventListener("click", () => selectGame(row.sno));
    body.append(tr);
  }
}

function packageOptions(select, value, allowNone) {
  select.replaceChildren();
  if (allowNone) select.append(element("option", { value: "", text: "(none)" }));
  for (const name of state.packages) select.append(element("option", { value: name, text: name }));
  if (value && !state.packages.includes(value)) select.append(element("option", { value, text: `${value} (unknown)` }));
  select.value = value;
}

function drawChips() {
  const box = $("chips");
  box.replaceChildren();
  chips.forEach((name, index) => {
    const remove = element("button", { type: "button", "aria-label": `Remove ${name}`, text: "×" });
    remove.addEventListener("click", () => { chips.splice(index, 1); drawChips(); });
    box.append(element("span", { class: "chip", "data-package": name }, element("span", { text: name }), remove));
  });
  const add = $("field-moregames-add");
  add.replaceChildren(element("option", { value: "", text: "Add a game to the list…" }));
  for (const name of state.packages.filter((name) => !chips.includes(name))) {
    add.append(element("option", { value: name, text: name }));
  }
  add.value = "";
}

function drawBigAdThumb() {
  const thumb = $("bigAd-thumb");
  const chosen = $("field-bigAd").value;
  const picture = chosen && state.pictures[chosen] && state.pictures[chosen].bigadlandscape;
  thumb.hidden = !picture;
  if (picture) { thumb.src = picture.url; thumb.alt = `Big picture of ${chosen}`; }
}

function drawEditor() {
  clearErrors();
  $("settings-message").textContent = "";
  $("game-message").textContent = "";
  $("conflict-actions").hidden = true;
  const row = rowOf(selected);
  $("editor-card").hidden = !row;
  if (!row) return;
  baseVersion = versionOf(row.packageName);
  $("editor-title").textContent = `Settings of ${row.packageName}`;
  $("editor-identity").textContent = `Row ${row.sno} of the settings table; the game asks for it by its package identifier.`;
  const visibility = $("field-adsVisibility");
  visibility.replaceChildren(element("option", { value: "1", text: "1: ads on" }), element("option", { value: "0", text: "0: ads off" }));
  if (row.adsVisibility !== 0 && row.adsVisibility !== 1) {
    visibility.append(element("option", { value: String(row.adsVisibility), text: `${row.adsVisibility}: ads on` }));
  }
  visibility.value = String(row.adsVisibility);
  $("field-delayInAds").value = String(row.delayInAds);
  $("field-disableAdsVersions").value = row.disableAdsVersions;
  for (const field of ["bigAd", "smallAd", "featureAd", "exitAd"]) packageOptions($(`field-${field}`), row[field], true);
  $("field-adsNetworkPriority").value = String(row.adsNetworkPriority);
  chips = row.moregamesAd.split("|").filter((piece) => piece !== "");
  drawChips();
  drawBigAdThumb();
  const game = gameOf(row.packageName);
  $("game-form").hidden = !game;
  if (game) $("field-appStoreId").value = game.appStoreId;
}

function formValues() {
  return {
    adsVisibility: $("field-adsVisibility").value,
    delayInAds: $("field-delayInAds").value.trim(),
    disableAdsVersions: $("field-disableAdsVersions").value.trim(),
    bigAd: $("field-bigAd").value,
    smallAd: $("field-smallAd").value,
    moregamesAd: chips.slice(),
    featureAd: $("field-featureAd").value,
    exitAd: $("field-exitAd").value,
    adsNetworkPriority: $("field-adsNetworkPriority").value,
  };
}

function editedSettings() {
  const row = rowOf(selected);
  if (!row) return {};
  const values = formValues();
  const changes = {};
  for (const field of settingsFields) {
    const before = field === "moregamesAd" ? row.moregamesAd.split("|").filter((piece) => piece !== "") : String(row[field]);
    const after = values[field];
    if (JSON.stringify(before) !== JSON.stringify(after)) changes[field] = after;
  }
  return changes;
}

function dirty() {
  if (!state || selected === null || !rowOf(selected)) return false;
  const game = gameOf(rowOf(selected).packageName);
  return Object.keys(editedSettings()).length > 0 || (game && $("field-appStoreId").value.trim() !== game.appStoreId);
}

// The changes that stop the game's revenue, in words, for the confirmation.
function revenueStops(changes) {
  const stops = [];
  if (changes.adsVisibility === "0") stops.push("turns every ad off");
  if (changes.disableAdsVersions) stops.push(`turns ads off in version ${changes.disableAdsVersions}`);
  return stops;
}

async function saveSettings(event, version = baseVersion) {
  if (event) event.preventDefault();
  clearErrors();
  $("settings-message").textContent = "";
  $("conflict-actions").hidden = true;
  const row = rowOf(selected);
  const changes = editedSettings();
  if (Object.keys(changes).length === 0) { toast("Nothing to save"); return; }
  const stops = revenueStops(changes);
  if (stops.length && !confirm(`This change ${stops.join(" and ")} for ${row.packageName}: no ad revenue from it. Save it?`)) return;
  const answer = await call("POST", `settings/${row.sno}`, changes, "application/json", version);
  if (answer.status === 409 && answer.data.conflicts) {
    showConflict(answer.data);
    return;
  }
  if (!answer.ok) {
    showErrors(answer.data.errors);
    $("settings-message").textContent = answer.data.error || "Not saved";
    return;
  }
  toast(`Saved: ${answer.data.changed} field${answer.data.changed === 1 ? "" : "s"} changed`);
  await reload(false);
}

// Another operator saved some of these fields meanwhile: both values, and the operator decides.
function showConflict(data) {
  const lines = data.conflicts.map((c) =>
    `${c.field.replace(/^[a-z]+\./, "")}: saved meanwhile by ${c.who}: ${c.theirs || "(empty)"}; yours: ${c.yours || "(empty)"}`);
  $("settings-message").textContent = `Not saved: changed meanwhile. ${lines.join(". ")}.`;
  $("conflict-actions").hidden = false;
  $("conflict-mine").onclick = () => saveSettings(null, data.version);
  $("conflict-theirs").onclick = () => reload(false);
}

async function saveGame(event) {
  event.preventDefault();
  clearErrors();
  const game = gameOf(rowOf(selected).packageName);
  const answer = await call("POST", `games/${game.sno}`, { appStoreId: $("field-appStoreId").value.trim() },
    "application/json", baseVersion);
  if (!answer.ok) { showErrors(answer.data.errors); $("game-message").textContent = answer.data.error || ""; return; }
  toast("App Store id saved");
  await reload(false);
}

async function removeGame() {
  const row = rowOf(selected);
  if (dirty() && !confirm(`You have unsaved edits to ${row.packageName}. Leave them?`)) return;
  if (!confirm(`Remove ${row.packageName}? The game stops receiving its settings and its pictures are no longer served. It is kept among the removed games and can be put back.`)) return;
  const answer = await call("POST", `remove/${encodeURIComponent(row.packageName)}`);
  if (!answer.ok) { $("game-message").textContent = answer.data.error || `Not removed (${answer.status})`; return; }
  toast(`${row.packageName} removed`);
  selected = null;
  await reload(false);
}

function drawArchive() {
  const list = $("archive-list");
  list.replaceChildren();
  $("archive-count").textContent = String(state.archive.length);
  for (const entry of state.archive) {
    const button = element("button", { type: "button", class: "quiet", text: "Put back", "data-archive": String(entry.id) });
    button.addEventListener("click", async () => {
      const answer = await call("POST", `archive/${entry.id}/restore`);
      if (!answer.ok) { toast(answer.data.error || "Not restored"); return; }
      toast(`${entry.game} is back`);
      await reload();
    });
    list.append(element("li", { "data-package": entry.game },
      element("span", { text: `${entry.game}, removed by ${entry.who} at ${entry.at.replace("T", " ").replace("Z", "")}` }), button));
  }
}

async function addGame(event) {
  event.preventDefault();
  clearErrors("error-add-");
  const packageName = $("add-packageName").value.trim();
  const answer = await call("POST", "games", { packageName, appStoreId: $("add-appStoreId").value.trim() });
  if (!answer.ok) { showErrors(answer.data.errors, "error-add-", "add-"); return; }
  $("add-packageName").value = "";
  $("add-appStoreId").value = "";
  toast(`${packageName} added, with ads off`);
  await reload();
  const row = state.settings.find((candidate) => candidate.packageName === packageName);
  if (row) await selectGame(row.sno);
}

function drawPictures() {
  const row = rowOf(selected);
  const box = $("pictures");
  box.replaceChildren();
  if (!row) return;
  $("pictures-title").textContent = `Promotion pictures of ${row.packageName}`;
  const pictures = state.pictures[row.packageName] || {};
  for (const folder of state.folders) {
    const picture = pictures[folder.name];
    const thumb = element("div", { class: "thumb" });
    if (picture) thumb.append(element("img", { src: picture.url, alt: `${folder.label} of ${row.packageName}` }));
    else thumb.textContent = "no picture";
    const input = element("input", { type: "file", accept: "image/jpeg,.jpg,.jpeg", id: `file-${folder.name}` });
    const button = element("button", { type: "button", id: `upload-${folder.name}`, text: picture ? "Replace" : "Upload" });
    const error = element("p", { class: "error", id: `error-picture-${folder.name}` });
    button.addEventListener("click", () => upload(row.packageName, folder, input, error, Boolean(picture)));
    box.append(element("div", { class: "picture", "data-folder": folder.name },
      element("strong", { text: folder.label }),
      thumb,
      element("span", { class: "help", text: `Shown at ${folder.width}×${folder.height}: ${folder.shownAs}.` }),
      element("span", { class: "help", text: picture ? `Now ${picture.width}×${picture.height}, ${Math.round(picture.bytes / 1024)} KB` : "" }),
      input, button, error));
  }
}

async function upload(packageName, folder, input, error, replacing) {
  error.textContent = "";
  const file = input.files[0];
  if (!file) { error.textContent = "Choose a JPEG picture first"; return; }
  if (file.size > state.limits.pictureBytes) {
    error.textContent = `The file has ${Math.round(file.size / 1024)} KB; at most ${Math.round(state.limits.pictureBytes / 1024)} KB`;
    return;
  }
  if (replacing && !confirm(`Replace the ${folder.label.toLowerCase()} of ${packageName}? The game gets the new picture at its next download; the current one stays in the history.`)) return;
  const answer = await call("PUT", `pictures/${folder.name}/${encodeURIComponent(packageName)}`, file, "image/jpeg",
    versionOf(packageName));
  if (!answer.ok) {
    error.textContent = (answer.data.errors && answer.data.errors.picture) || answer.data.error || `Refused (${answer.status})`;
    return;
  }
  toast(`${folder.label} of ${packageName} replaced`);
  await reload();
}

function previewText(reply) {
  return `POST ${reply.script}\n${reply.form}\n\n→ ${reply.status} ${reply.contentType}\n${reply.body}`;
}

async function drawPreview() {
  if (selected === null) return;
  const answer = await call("GET", `preview/${selected}`);
  if (!answer.ok) return;
  $("preview-settings").textContent = previewText(answer.data.settings);
  $("preview-games").textContent = previewText(answer.data.games);
}

const when = (at) => at.replace("T", " ").replace("Z", "");

function historyValue(entry, side) {
  if (!entry.field.startsWith("picture ")) return element("td", { text: entry[side] === "" ? "(empty)" : entry[side] });
  const picture = entry[`${side}Picture`];
  if (!picture) return element("td", { text: "no picture" });
  return element("td", {}, element("img", { src: `/studio/api/stored/${picture.hash}.jpg`, alt: "" }),
    element("span", { text: `${picture.width}×${picture.height}, ${Math.round(picture.bytes / 1024)} KB, ${picture.hash.slice(0, 8)}` }));
}

async function drawHistory() {
  const row = rowOf(selected);
  const body = $("history-table").tBodies[0];
  if (!row) { body.replaceChildren(); $("history-title").textContent = "History"; return; }
  $("history-title").textContent = `History of ${row.packageName}`;
  const answer = await call("GET", `history/${encodeURIComponent(row.packageName)}`);
  if (!answer.ok) return;
  body.replaceChildren();
  for (const entry of answer.data.rows) {
    const label = entry.field.replace(/^basicsettings\./, "").replace(/^gamesdata\./, "");
    const cell = element("td");
    const canRestore = !(entry.field.startsWith("picture ") && !entry.oldPicture);
    if (canRestore) {
      const button = element("button", { type: "button", class: "quiet", text: "Restore before", "data-history": String(entry.id) });
      button.addEventListener("click", () => restore(row.packageName, entry, label));
      cell.append(button);
    }
    const tr = element("tr", { "data-history": String(entry.id), "data-field": entry.field },
      element("td", { text: when(entry.at) }), element("td", { text: entry.who }),
      element("td", { text: entry.restoredFrom ? `${label} (restored)` : label }),
      historyValue(entry, "old"), historyValue(entry, "new"), cell);
    body.append(tr);
  }
  if (answer.data.rows.length === 0) body.append(element("tr", {}, element("td", { colspan: "6", text: "No changes yet" })));
}

async function restore(packageName, entry, label) {
  const picture = entry.field.startsWith("picture ");
  const what = picture ? `the ${label} from before this change` : `${label} to ${entry.old === "" ? "(empty)" : entry.old}`;
  if (dirty() && !confirm(`You have unsaved edits to ${packageName}; restoring reloads the form. Leave them?`)) return;
  if (!confirm(`Restore ${what} for ${packageName}?`)) return;
  const answer = await call("POST", `history/${entry.id}/restore`, undefined, "application/json", versionOf(packageName));
  if (!answer.ok) {
    const conflict = answer.data.conflicts ? " Reload to see the newer change." : "";
    toast((answer.data.errors && Object.values(answer.data.errors).join("; ")) || answer.data.error || "Not restored");
    $("settings-message").textContent = (answer.data.error || "Not restored") + conflict;
    return;
  }
  toast(`Restored ${label} of ${packageName}`);
  await reload(false);
}

function fillFilter(select, values, current, all) {
  select.replaceChildren(element("option", { value: "", text: all }));
  for (const value of values) select.append(element("option", { value, text: value }));
  select.value = values.includes(current) ? current : "";
}

async function drawAudit() {
  const query = new URLSearchParams({ game: $("log-game").value, field: $("log-field").value, who: $("log-who").value,
    offset: String(logOffset), limit: String(logPage) });
  const answer = await call("GET", `log?${query}`);
  if (!answer.ok) return;
  const log = answer.data;
  fillFilter($("log-game"), log.games, $("log-game").value, "every game");
  fillFilter($("log-field"), log.fields, $("log-field").value, "every field");
  fillFilter($("log-who"), log.operators, $("log-who").value, "every operator");
  const body = $("audit-table").tBodies[0];
  body.replaceChildren();
  for (const entry of log.rows) {
    body.append(element("tr", {},
      element("td", { text: when(entry.at) }), element("td", { text: entry.who }),
      element("td", { text: entry.game }), element("td", { text: entry.field }),
      element("td", { text: entry.old }), element("td", { text: entry.new })));
  }
  if (log.rows.length === 0) body.append(element("tr", {}, element("td", { colspan: "6", text: "No changes yet" })));
  $("log-range").textContent = log.total === 0 ? "none" : `${log.offset + 1}–${log.offset + log.rows.length} of ${log.total}`;
  $("log-newer").disabled = log.offset === 0;
  $("log-older").disabled = log.offset + log.rows.length >= log.total;
}

async function login(event) {
  event.preventDefault();
  clearErrors();
  $("login-message").textContent = "";
  const answer = await call("POST", "login", { token: $("login-token").value, name: $("login-name").value });
  if (!answer.ok) {
    showErrors(answer.data.errors, "error-", "login-");
    if (!answer.data.errors) $("login-message").textContent = answer.data.error || "Login failed";
    return;
  }
  csrf = answer.data.csrf;
  await showApp(answer.data.who);
}

async function logout() {
  await call("POST", "logout");
  csrf = "";
  state = null;
  showLogin();
  toast("Logged out");
}

async function start() {
  $("login-form").addEventListener("submit", login);
  $("logout").addEventListener("click", logout);
  $("settings-form").addEventListener("submit", saveSettings);
  $("reset-settings").addEventListener("click", drawEditor);
  $("remove-game").addEventListener("click", removeGame);
  $("field-bigAd").addEventListener("change", drawBigAdThumb);
  for (const id of ["log-game", "log-field", "log-who"]) {
    $(id).addEventListener("change", () => { logOffset = 0; drawAudit(); });
  }
  $("log-newer").addEventListener("click", () => { logOffset = Math.max(0, logOffset - logPage); drawAudit(); });
  $("log-older").addEventListener("click", () => { logOffset += logPage; drawAudit(); });
  // Closing or reloading the tab with unsaved edits asks first.
  window.addEventListener("beforeunload", (event) => {
    if (!dirty()) return;
    event.preventDefault();
    event.returnValue = "";
  });
  $("game-form").addEventListener("submit", saveGame);
  $("add-game-form").addEventListener("submit", addGame);
  $("field-moregames-add").addEventListener("change", (event) => {
    if (event.target.value) { chips.push(event.target.value); drawChips(); }
  });
  const session = await call("GET", "session");
  if (session.ok) {
    csrf = session.data.csrf;
    await showApp(session.data.who);
  } else {
    showLogin();
  }
}

document.addEventListener("DOMContentLoaded", start);
