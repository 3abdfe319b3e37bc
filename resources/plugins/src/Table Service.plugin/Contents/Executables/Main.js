this.describePlugin = function(id, lang) {
  switch (id) {
    case 'displayName': return "Table Service";
    case 'shortDisplayText': return "Reads and writes the rows of a table kept by a web service.";
    case 'defaultNameForNewInstance': return "tableService";
  }
};

this.servicePath = '';

this.persist = function() { return { servicePath: this.servicePath }; };
this.unpersist = function(data) { if (data.servicePath !== undefined) this.servicePath = data.servicePath; };

this.inspectorUIDefinition = [
  { type: 'label', text: 'Address' },
  { type: 'textinput', id: 'servicePath', actionBinding: 'this.onPathChange' }
];
// The controls show the instance's values; each action takes the control's value back.
this.onCreateUI = function() {
  var ui = this.getUI();
  if (!ui) return;
  ui.getControl('servicePath').value = this.servicePath;
};

this.onPathChange = function(name) { this.servicePath = this.getUI().getControl(name).value; };

this.renderIcon = function(canvas) {
  var ctx = canvas.getContext('2d');
  ctx.strokeStyle = '#2a7ae2';
  ctx.lineWidth = 2;
  ctx.beginPath();
  ctx.arc(canvas.width / 2, canvas.height / 2, Math.min(canvas.width, canvas.height) * 0.4, 0, Math.PI * 2, false);
  ctx.stroke();
};

this.sheetEditorServicePathValues = ['rows'];

this.publishedInteractActions = function() {
  return [ { id: 'reload', displayName: 'Reload table', takesArgument: false },
           { id: 'send', displayName: 'Send row', takesArgument: true, argumentLabel: 'Row' } ];
};

// A text as the contents of an Objective-C or Java string literal.
function literal(text) {
  return String(text).replace(/\\/g, '\\\\').replace(/"/g, '\\"').replace(/\n/g, '\\n').replace(/\r/g, '\\r');
}

// Reads the service's answer at the sheet's path and hands the rows over: callback(error, rows).
this.readDataSheetFromServiceAsync = function(httpClient, options, callback) {
  var address = this.servicePath + (options.path || '');
  httpClient.load(address, { encoding: 'utf8' }, function(error, status, body) {
    if (error || typeof body !== 'string') {
      callback({ message: 'Could not load ' + address + ' (status ' + status + ')' });
      return;
    }
    var rows;
    try {
      rows = JSON.parse(body).rows || [];
    } catch (e) {
      callback({ message: 'The answer of ' + address + ' could not be read: ' + e.message });
      return;
    }
    callback(null, rows);
  });
};

// The app's load method: fetches the sheet's path below the address off the main thread, then hands
// the rows to the sheet on the main thread and runs the load-complete code.
this.writeIOSCodeForDataSheetLoad = function(methodDecl, exporter, sheetVar, loadCompleteCode) {
  return methodDecl + '\n{\n' +
    '    NSURL *url = [NSURL URLWithString:[@"' + literal(this.servicePath) + '" stringByAppendingString:servicePath]];\n' +
    '    [[[NSURLSession sharedSession] dataTaskWithURL:url completionHandler:^(NSData *data, NSURLResponse *response, NSError *error) {\n' +
    '        id parsed = data ? [NSJSONSerialization JSONObjectWithData:data options:0 error:NULL] : nil;\n' +
    '        NSArray *rows = [parsed isKindOfClass:[NSDictionary class]] && [parsed[@"rows"] isKindOfClass:[NSArray class]] ? parsed[@"rows"] : nil;\n' +
    '        if ( !rows) {\n' +
    '            NSLog(@"** Table Service: no rows from %@: %@", url, error.localizedDescription);\n' +
    '            return;\n' +
    '        }\n' +
    '        dispatch_async(dispatch_get_main_queue(), ^{\n' +
    '            [' + sheetVar + ' takeRowsFromJSONArray:rows];\n' +
    '            ' + loadCompleteCode + '\n' +
    '        });\n' +
    '    }] resume];\n' +
    '}\n';
};

this.writeAndroidCodeForDataSheetLoad = function(methodDecl, exporter, sheetVar, loadCompleteCode) {
  return 'public static void ' + methodDecl + ' {\n' +
    '    final String address = "' + literal(this.servicePath) + '" + servicePath;\n' +
    '    new Thread(new Runnable() {\n' +
    '        @Override\n' +
    '        public void run() {\n' +
    '            try {\n' +
    '                java.net.HttpURLConnection connection = (java.net.HttpURLConnection) new java.net.URL(address).openConnection();\n' +
    '                java.util.Scanner scanner = new java.util.Scanner(connection.getInputStream(), "UTF-8").useDelimiter("\\\\A");\n' +
    '                final String body = scanner.hasNext() ? scanner.next() : "";\n' +
    '                org.json.JSONArray found = new org.json.JSONObject(body).optJSONArray("rows");\n' +
    '                final org.json.JSONArray rows = found != null ? found : new org.json.JSONArray();\n' +
    '                new android.os.Handler(android.os.Looper.getMainLooper()).post(new Runnable() {\n' +
    '                    @Override\n' +
    '                    public void run() {\n' +
    '                        ' + sheetVar + '.takeRowsFromJSONArray(rows);\n' +
    '                        ' + loadCompleteCode + '\n' +
    '                    }\n' +
    '                });\n' +
    '            } catch (Exception e) {\n' +
    '                android.util.Log.e("Table Service", "no rows from " + address, e);\n' +
    '            }\n' +
    '        }\n' +
    '    }).start();\n' +
    '}\n';
};

function indented(code, spaces) {
  var pad = new Array(spaces + 1).join(' ');
  return String(code).split('\n').map(function(line) { return line.length ? pad + line : line; }).join('\n');
}

// Sending a form adds a row: the collected values are posted as JSON to the rows of the table. The UI is
// disabled while the request runs; the success or failure code runs on the main thread afterwards. A
// method that takes the values (a data sheet's send) does not collect them itself.
this.writeIOSCodeForSend = function(methodName, exporter, successCode, failedCode, disableUICode, enableUICode,
                                    collectDataCode, servicePath, instanceId) {
  var takesValues = methodName.indexOf(':') >= 0;
  return '- (void)' + methodName + '\n{\n' + disableUICode +
    (takesValues ? '' : '    NSMutableDictionary *values = [NSMutableDictionary dictionary];\n') + collectDataCode +
    '    NSMutableURLRequest *request = [NSMutableURLRequest requestWithURL:[NSURL URLWithString:@"' +
        literal(this.servicePath + '/rows') + '"]];\n' +
    '    request.HTTPMethod = @"POST";\n' +
    '    [request setValue:@"application/json" forHTTPHeaderField:@"Content-Type"];\n' +
    '    request.HTTPBody = [NSJSONSerialization dataWithJSONObject:values options:0 error:NULL];\n' +
    '    [[[NSURLSession sharedSession] dataTaskWithRequest:request completionHandler:^(NSData *data, NSURLResponse *response, NSError *error) {\n' +
    '        NSInteger status = [response isKindOfClass:[NSHTTPURLResponse class]] ? ((NSHTTPURLResponse *)response).statusCode : 0;\n' +
    '        dispatch_async(dispatch_get_main_queue(), ^{\n' +
    indented(enableUICode, 8) + '\n' +
    '            if ( !error && status >= 200 && status < 300) {\n' + indented(successCode, 12) + '\n' +
    '            } else {\n' + indented(failedCode, 12) + '\n            }\n' +
    '        });\n' +
    '    }] resume];\n' +
    '}\n';
};

this.writeAndroidCodeForSend = function(methodName, exporter, successCode, failedCode, disableUICode, enableUICode,
                                        collectDataCode, appData, instanceId) {
  var collects = collectDataCode.indexOf(' values = ') >= 0;
  return 'private void ' + methodName + (collects ? '(View view)' : '(final java.util.HashMap<String, Object> values)') + ' {\n' +
    disableUICode + collectDataCode +
    '    final java.util.Map<String, Object> sent = values;\n' +
    '    new Thread(new Runnable() {\n' +
    '        @Override\n' +
    '        public void run() {\n' +
    '            boolean accepted = false;\n' +
    '            try {\n' +
    '                org.json.JSONObject json = new org.json.JSONObject();\n' +
    '                for (java.util.Map.Entry<String, Object> entry : sent.entrySet()) {\n' +
    '                    json.put(entry.getKey(), entry.getValue());\n' +
    '                }\n' +
    '                java.net.HttpURLConnection connection = (java.net.HttpURLConnection) new java.net.URL("' +
        literal(this.servicePath + '/rows') + '").openConnection();\n' +
    '                connection.setRequestMethod("POST");\n' +
    '                connection.setDoOutput(true);\n' +
    '                connection.setRequestProperty("Content-Type", "application/json");\n' +
    '                connection.getOutputStream().write(json.toString().getBytes("UTF-8"));\n' +
    '                int status = connection.getResponseCode();\n' +
    '                accepted = status >= 200 && status < 300;\n' +
    '            } catch (Exception e) {\n' +
    '                android.util.Log.e("Table Service", "could not send the row", e);\n' +
    '            }\n' +
    '            final boolean succeeded = accepted;\n' +
    '            new android.os.Handler(android.os.Looper.getMainLooper()).post(new Runnable() {\n' +
    '                @Override\n' +
    '                public void run() {\n' +
    indented(enableUICode, 16) + '\n' +
    '                    if (succeeded) {\n' + indented(successCode, 20) + '\n' +
    '                    } else {\n' + indented(failedCode, 20) + '\n                    }\n' +
    '                }\n' +
    '            });\n' +
    '        }\n' +
    '    }).start();\n' +
    '}\n';
};
